#include "DlgVideoClip.h"

#include "Log.h"
#include "RyMessageBox.h"
#include "RySettings.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/FeedBackDialog.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "library/AVClipManager.h"
#include "library/DlgReRecord.h"
#include "library/SelectSavePath.h"
#include "recorder/RecordParameter.h"
#include "recorder/RecordingSession.h"
#include "ui_DlgVideoClip.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMovie>
#include <QTime>
#include <QTimer>

#include <utility>

namespace {
const char* const kLogTag = "DlgVideoClip";
// A direct save starts once the constructor has returned and the caller has shown the waiting page.
const int kDirectSaveDelayMs = 50;
// An export moves fast enough that a coarser tick would make its progress jump.
const int kExportTickMs = 100;
// Conversion and placement run for seconds; two updates a second are enough to show they move.
const int kSlowTickMs = 500;
const int kMsPerSecond = 1000;
const double kPercent = 100.0;

QTime timeOfDayAt(double seconds)
{
    return QTime(0, 0).addMSecs(int(seconds * kMsPerSecond));
}

QString clipText(double seconds)
{
    return timeOfDayAt(seconds).toString(QStringLiteral("hh:mm:ss.zzz"));
}

// The file the export or conversion writes: for audio the conversion adds the extension.
QString clipPathFor(const QString& source, bool video)
{
    if (!video)
        return source + QStringLiteral("_clip.");
    const QFileInfo info(source);
    return info.path() + QLatin1Char('/') + info.baseName() + QStringLiteral("_clip.") + info.suffix();
}
} // namespace

DlgVideoClip::DlgVideoClip(QString path, QWidget*, QWidget* parent, bool video, bool directSave)
    : RyDialogBase(parent)
    , m_ui(std::make_unique<Ui::DlgVideoClip>())
    , m_sourcePath(std::move(path))
    , m_outputPath(clipPathFor(m_sourcePath, video))
    , m_video(video)
    , m_directSave(directSave)
{
    m_ui->setupUi(this);
    // The skin sets progressImg while polishing.
    ensurePolished();
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    RecordingSession::instance()->previewOpened();
    Log(kLogTag, 1, "preview %s (video:%d, direct save:%d)", qUtf8Printable(m_sourcePath), m_video, directSave);

    m_ui->dteStart->setEnabled(false);
    m_ui->dteEnd->setEnabled(false);
    m_clips = std::make_unique<AVClipManager>();

    connect(m_ui->btnSave, &QAbstractButton::clicked, this, &DlgVideoClip::onSave);
    connect(m_ui->btnClip, &QAbstractButton::clicked, this, &DlgVideoClip::onClip);
    connect(m_ui->btnReRecord, &QAbstractButton::clicked, this, &DlgVideoClip::onReRecord);
    SignalsTransfer* hub = SignalsTransfer::instance();
    connect(hub, &SignalsTransfer::OnTrimOK, this, &DlgVideoClip::onTrimOK, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::OnExportCompleted, this, &DlgVideoClip::onExportCompleted, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::OnTrimCancel, this, &DlgVideoClip::onTrimCancel, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::OnStatueChanged, this, &DlgVideoClip::onStatueChanged, Qt::QueuedConnection);
    connect(
        hub, &SignalsTransfer::toShowPreview, this,
        [this] {
            if (isMinimized())
                showNormal();
        },
        Qt::QueuedConnection);

    startCopyThread();
    m_ui->pushButton->hide();
    // A preview reads the recording once it is on screen: probing a long file and
    // starting the media framework take seconds on a busy machine.
    if (m_directSave)
        loadRecording();
    else
        m_ui->wdgRender->installEventFilter(this);

    m_progressTimer = std::make_unique<QTimer>();
    connect(m_progressTimer.get(), &QTimer::timeout, this, &DlgVideoClip::onUpdateProgressBar);

    if (directSave) {
        m_ui->stackedWidget->setCurrentWidget(m_ui->pageWaiting);
        QTimer::singleShot(kDirectSaveDelayMs, this, &DlgVideoClip::onSave);
    } else {
        m_ui->stackedWidget->setCurrentWidget(m_ui->pageClip);
    }

    if (!m_progressImg.isEmpty()) {
        m_busyAnimation = new QMovie(m_progressImg, QByteArray(), this);
        m_ui->lblProgress->setMovie(m_busyAnimation);
        m_busyAnimation->start();
    }
    postCreateDerivedDialog(true, true, nullptr);
}

DlgVideoClip::~DlgVideoClip()
{
    if (m_busyAnimation)
        m_busyAnimation->stop();
    m_worker->cancel();
    m_copyThread.quit();
    m_copyThread.wait();
    m_worker.reset();
    // Releases every engine object still held.
    m_clips.reset();
    m_progressTimer.reset();
    m_ui.reset();
    RecordingSession::instance()->previewClosed();
}

bool DlgVideoClip::previewRecording(QWidget* parent, const QString& path, bool video, bool directSave)
{
    QPointer<DlgVideoClip> preview = new DlgVideoClip(path, parent, parent, video, directSave);
    preview->showModal();
    const int result = preview->exec();
    delete preview.data();
    return result == QDialog::Accepted;
}

void DlgVideoClip::startCopyThread()
{
    Log(kLogTag, 1, "onCopyThread save");
    m_worker = std::make_unique<SelectSavePath>();
    m_worker->moveToThread(&m_copyThread);
    connect(this, &DlgVideoClip::sigSave, m_worker.get(), &SelectSavePath::saveWork);
    connect(m_worker.get(), &SelectSavePath::completed, this, &DlgVideoClip::onCompleted);
    connect(m_worker.get(), &SelectSavePath::sigPathFailed, this, &DlgVideoClip::onPathFailed);
    connect(m_worker.get(), &SelectSavePath::sigSaveFailed, this, &DlgVideoClip::onSaveFailed);
    m_copyThread.start();
}

bool DlgVideoClip::eventFilter(QObject* watched, QEvent* event)
{
    // Once the player's place has been painted, the window is up: the recording loads right after.
    if (watched == m_ui->wdgRender && event->type() == QEvent::Paint) {
        m_ui->wdgRender->removeEventFilter(this);
        QTimer::singleShot(0, this, &DlgVideoClip::loadRecording);
    }
    return RyDialogBase::eventFilter(watched, event);
}

void DlgVideoClip::loadRecording()
{
    // The dialog may have been answered before its window came up.
    if (m_loaded || m_stage != Stage::Preview)
        return;
    m_loaded = true;
    showDurations();
    if (!m_video)
        m_clips->createAudioPlayer(m_ui->wdgRender);
    else if (!m_directSave)
        m_clips->createVideoPlayer(m_sourcePath, m_ui->wdgRender);
    m_clips->setControlsStyle(contralsStyle_Trimming);
}

void DlgVideoClip::showDurations()
{
    m_durationS = m_video ? Utils::getMediaDuration(m_sourcePath) : Utils::getAudioDuration();
    m_clipLengthS = m_durationS;
    const QTime end = timeOfDayAt(m_durationS);
    for (QTimeEdit* edit : { m_ui->dteStart, m_ui->dteEnd })
        edit->setTimeRange(QTime(0, 0), end);
    m_ui->dteEnd->setTime(end);
    m_ui->lblDuration->setText(clipText(m_clipLengthS));
    Log(kLogTag, 1, "duration %.3f s", m_durationS);
}

void DlgVideoClip::onStatueChanged(int status)
{
    if (status == AVPlayerItemStatus_ReadyToPlay) {
        m_ready = true;
        return;
    }
    if (status != AVPlayerItemStatus_Failed)
        return;
    m_ready = false;
    // A player that fails while the file is being written leaves the export to report it.
    if (m_stage != Stage::Preview)
        return;
    Log(kLogTag, 2, "the player failed (5001)");
    m_stage = Stage::Asking;
    closeReRecordPrompt();
    const int answer = RyMessageBox::information(this, QString(),
        tr("Previewing error! (Error code: 5001), you can click OK to give feedback on this issue."),
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    if (answer == QDialogButtonBox::Ok)
        FeedBackDialog::showFeedBack(this);
    askToSaveWithoutPreview();
}

void DlgVideoClip::askToSaveWithoutPreview()
{
    if (!userSavesAnyway(tr("The recording cannot be previewed. Do you want to save it without preview?\n\n"
                            "If you choose No, the recording is kept and offered to you again at the next start.")))
        return;
    Log(kLogTag, 1, "save without preview");
    // Without a player there is nothing to cut a video with: the whole recording is saved.
    if (m_video)
        m_clipLengthS = m_durationS;
    m_stage = Stage::Preview;
    onSave();
}

void DlgVideoClip::onClip()
{
    if (!m_ready)
        return;
    m_ui->btnClip->setEnabled(false);
    m_trimming = m_clips->beginTrimming();
    // Nothing will end a trimming mode that did not open.
    if (!m_trimming)
        m_ui->btnClip->setEnabled(true);
}

void DlgVideoClip::onTrimOK(double trimBegin, double trimEnd)
{
    m_ui->btnClip->setEnabled(true);
    m_clips->Seek(trimBegin);
    m_clipLengthS = trimEnd - trimBegin;
    for (QTimeEdit* edit : { m_ui->dteStart, m_ui->dteEnd }) {
        const QSignalBlocker blocker(edit);
        edit->setTime(timeOfDayAt(edit == m_ui->dteStart ? trimBegin : trimEnd));
        edit->setEnabled(false);
    }
    m_ui->lblDuration->setText(clipText(m_clipLengthS));
    m_trimming = false;
    Log(kLogTag, 1, "trimmed to %.3f - %.3f s", trimBegin, trimEnd);
}

void DlgVideoClip::onTrimCancel()
{
    m_trimming = false;
    m_ui->btnClip->setEnabled(true);
    m_ui->dteStart->setEnabled(false);
    m_ui->dteEnd->setEnabled(false);
}

bool DlgVideoClip::isTrimmed() const
{
    return !qFuzzyCompare(m_durationS, m_clipLengthS);
}

void DlgVideoClip::onSave()
{
    // The direct-save timer may fire after the dialog has ended or a save has begun.
    if (m_stage != Stage::Preview)
        return;
    // A save may come before the window had its first paint: what it saves needs the durations.
    loadRecording();
    // A save supersedes the question whether to throw the recording away.
    closeReRecordPrompt();
    m_clips->pause();
    m_ui->stackedWidget->setCurrentWidget(m_ui->pageWaiting);
    onUpdateProgressBar();
    if (!m_video)
        startConversion();
    else if (isTrimmed())
        startExport();
    else
        placeSource();
}

void DlgVideoClip::startConversion()
{
    Settings::set(SettingsKeys::kAudioDuration, timeOfDayAt(m_clipLengthS).toString(QStringLiteral("hh:mm:ss")));
    m_progressTimer->start(kSlowTickMs);
    Log(kLogTag, 1, "Audio to Export");
    m_stage = Stage::Converting;
    const QString converted = m_clips->AudioExport(m_outputPath);
    if (converted.isEmpty()) {
        conversionFailed();
        return;
    }
    m_outputPath = converted;
}

void DlgVideoClip::startExport()
{
    QFile::remove(m_outputPath);
    m_progressTimer->start(kExportTickMs);
    m_stage = Stage::Exporting;
    if (!m_clips->exportToFile(m_outputPath)) {
        exportFailed();
        return;
    }
    Log(kLogTag, 1, "begin to export");
}

void DlgVideoClip::placeSource()
{
    m_outputPath = m_sourcePath;
    // Ends playback and releases the player before its file moves.
    m_clips->exportCancel();
    placeFile(Utils::getVideoOutputPath());
}

void DlgVideoClip::placeFile(const QString& folder)
{
    m_stage = Stage::Placing;
    m_progressTimer->start(kSlowTickMs);
    Log(kLogTag, 1, "place %s in %s", qUtf8Printable(m_outputPath), qUtf8Printable(folder));
    emit sigSave(m_outputPath, folder);
}

void DlgVideoClip::onExportCompleted(bool bSuccessed)
{
    // Late news of an export that was cancelled or already answered changes nothing.
    if (m_stage != Stage::Exporting && m_stage != Stage::Converting)
        return;
    if (!bSuccessed) {
        if (m_stage == Stage::Exporting)
            exportFailed();
        else
            conversionFailed();
        return;
    }
    closeReRecordPrompt();
    m_clips->exportCancel();
    Log(kLogTag, 1, "Export Completed is Successeful");
    placeFile(Utils::getVideoOutputPath());
}

void DlgVideoClip::abandonOutput()
{
    closeReRecordPrompt();
    m_clips->exportCancel();
    m_progressTimer->stop();
    m_stage = Stage::Asking;
    Log(kLogTag, 2, "Export Completed is failure");
    // What a failed export or conversion left behind is of no use.
    QFile::remove(m_outputPath);
}

void DlgVideoClip::exportFailed()
{
    abandonOutput();
    if (!userSavesAnyway(
            tr("The trimmed clip could not be exported. Do you want to save the whole recording without trimming "
               "instead?\n\nIf you choose No, the recording is kept and offered to you again at the next start.")))
        return;
    Log(kLogTag, 1, "save the whole recording instead");
    placeSource();
}

void DlgVideoClip::conversionFailed()
{
    abandonOutput();
    // The engine's audio temporary files stay: the next start offers the recording again.
    RyMessageBox::warning(this, QString(),
        tr("The recording could not be converted to the chosen audio format.\n\n"
           "It is kept and offered to you again at the next start."));
    finish(Rejected);
}

void DlgVideoClip::onUpdateProgressBar()
{
    double percent = 0.0;
    if (m_stage == Stage::Placing)
        percent = m_worker->getUpdateProgress() * kPercent;
    else if (m_video)
        percent = m_clips->getExportProgress() * kPercent;
    else
        percent = m_clips->getAudioConvertProgress();
    m_ui->lblInfo->setText(tr("Saving please wait %1%").arg(percent, 0, 'f', 1));
}

void DlgVideoClip::onCompleted(
    const QString& path, int type, const QString& resolution, const QString& duration, const QString& size)
{
    if (m_stage != Stage::Placing)
        return;
    SignalsTransfer::instance()->addHistoryFile(path, type, resolution, duration, size);
    Log(kLogTag, 1, "saved as %s", qUtf8Printable(path));
    removeRecording();
    finish(Accepted);
}

void DlgVideoClip::onPathFailed(const QString& err)
{
    if (m_stage != Stage::Placing)
        return;
    Log(kLogTag, 2, "placement failed: %s", qUtf8Printable(err));
    RyMessageBox::warning(this, QString(), err);
    QString folder = Utils::getVideoOutputPath();
    Utils::showNativeFileDialogGetDir(folder, tr("Select Output Folder"), this);
    if (folder.isEmpty())
        folder = Utils::getOriginalVideoOutputPath();
    Utils::ensureExists(folder);
    placeFile(folder);
}

void DlgVideoClip::onSaveFailed(const QString& err)
{
    if (m_stage != Stage::Placing)
        return;
    m_progressTimer->stop();
    m_stage = Stage::Asking;
    Log(kLogTag, 2, "the recording cannot be saved: %s", qUtf8Printable(err));
    RyMessageBox::warning(
        this, QString(), tr("%1\n\nThe recording is kept and offered to you again at the next start.").arg(err));
    finish(Rejected);
}

void DlgVideoClip::onReRecord()
{
    // Half a save cannot be taken back; the save ends the dialog by itself.
    if (m_stage != Stage::Preview) {
        Log(kLogTag, 1, "re-record ignored while saving");
        return;
    }
    if (Settings::number(SettingsKeys::kReRecordRemind) == 0) {
        if (!m_reRecordPrompt) {
            m_reRecordPrompt = new DlgReRecord(this);
            m_reRecordPrompt->setWindowModality(Qt::WindowModal);
        }
        const int answer = m_reRecordPrompt->exec();
        // A save or a player failure may have closed the prompt meanwhile; that path goes on.
        if (answer != Accepted || m_stage != Stage::Preview)
            return;
    }
    Log(kLogTag, 1, "re-record: the recording is thrown away");
    SignalsTransfer* hub = SignalsTransfer::instance();
    disconnect(hub, &SignalsTransfer::OnExportCompleted, this, nullptr);
    disconnect(hub, &SignalsTransfer::OnStatueChanged, this, nullptr);
    // Its destructor stores "Don't remind me".
    delete m_reRecordPrompt;
    m_clips->pause();
    // Releases the player before its file goes.
    m_clips->exportCancel();
    removeRecording();
    finish(Rejected);
}

bool DlgVideoClip::userSavesAnyway(const QString& question)
{
    const int answer = RyMessageBox::question(this, QString(), question, QDialogButtonBox::Yes | QDialogButtonBox::No,
        QDialogButtonBox::Yes, QDialogButtonBox::No);
    if (answer == QDialogButtonBox::Yes)
        return true;
    finish(Rejected);
    return false;
}

void DlgVideoClip::closeReRecordPrompt()
{
    if (!m_reRecordPrompt)
        return;
    m_reRecordPrompt->reject();
    delete m_reRecordPrompt;
}

void DlgVideoClip::removeRecording()
{
    Utils::removeTempRoot();
    m_clips->deleteTempFile();
    // A temporary folder the user chose keeps what removeTempRoot does not know by name.
    for (const QString& leftover : { m_sourcePath, m_outputPath }) {
        if (QFileInfo(leftover).isFile() && !QFile::remove(leftover))
            Log(kLogTag, 2, "cannot remove %s", qUtf8Printable(leftover));
    }
}

void DlgVideoClip::finish(int result)
{
    m_stage = Stage::Finished;
    m_progressTimer->stop();
    done(result);
}

void DlgVideoClip::closeEvent(QCloseEvent* event)
{
    event->ignore();
    onReRecord();
}

void DlgVideoClip::showEvent(QShowEvent* event)
{
    RyDialogBase::showEvent(event);
    if (!RecordParameter::instance()->isOnlyRecordCamera())
        Utils::setTopWindowLevel(this, false);
}

void DlgVideoClip::keyPressEvent(QKeyEvent* event)
{
    // Escape must never close the dialog: it only brings a minimised one back.
    if (event->key() == Qt::Key_Escape && isMinimized())
        showNormal();
    event->accept();
}
