#include "VideoRecCtlWdg.h"

#include "DlgRecingSizetip.h"
#include "Log.h"
#include "ProtectedPlayer.h"
#include "RYGA.h"
#include "RecordParameter.h"
#include "RecordingSession.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "ScreenRecorder.h"
#include "engine/EngineTypes.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/StatusItem.h"
#include "foundation/Utils.h"
#include "foundation/widgets/DlgPaintToScreen.h"
#include "ui_VideoRecCtlWdg.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

namespace {
const char* const kTag = "VideoRecCtlWdg";
const int kTickMs = 1000;
// Stop is offered from this second on: a shorter recording is not worth a preview.
const int kStopEnabledAfterSeconds = 4;
// The free space of the temporary folder is measured at seconds 1, 6, 11, ...
const int kFreeSpaceEverySeconds = 5;
const qint64 kLeastFreeBytes = 4294967296LL;
const int kPlayerWarningDelayMs = 300;
// The still picture flies from a square of this size above and left of the Snapshot button into it.
const int kFlyInSize = 120;
// The window recordings that keep other windows out (one or several chosen windows) offer no drawing.
const int kWindowModeAllButChosen = 2;

// What the bar shows for an engine error number, by that number.
struct RecordingError {
    const char* code;
    const char* message;
    const char* analyticsLabel;
};
const RecordingError kRecordingErrors[] = {
    { "0", QT_TRANSLATE_NOOP("RyDialogBase", "success!"), "None" },
    { "3001", QT_TRANSLATE_NOOP("RyDialogBase", "Unknown error!"), "Unknown" },
    { "3002", QT_TRANSLATE_NOOP("RyDialogBase", "File writing failed!"), "WriteFile" },
    { "3004", QT_TRANSLATE_NOOP("RyDialogBase", "The selected window is resized!"), "WindowResized" },
    { "3005", QT_TRANSLATE_NOOP("RyDialogBase", "The selected window is closed!"), "WindowClose" },
    { "2001", QT_TRANSLATE_NOOP("RyDialogBase", "Microphone interruption!"), "Microphone" },
    { "3006", QT_TRANSLATE_NOOP("RyDialogBase", "Virtual Driver Error Stream!"), "VirtualDriverErrorStream" },
    { "3007", QT_TRANSLATE_NOOP("RyDialogBase", "Virtual Driver Error IO!"), "VirtualDriverErrorIO" },
    { "3008", QT_TRANSLATE_NOOP("RyDialogBase", "Audio Hardware Not Running Error!"), "AudioHardwareNotRunningError" },
    { "3009", QT_TRANSLATE_NOOP("RyDialogBase", "Audio Hardware Error!"), "AudioHardwareError" },
};
const int kUnknownError = 1;

// A number the engine does not know is an unknown error.
const RecordingError& recordingError(int code)
{
    const int rows = int(sizeof(kRecordingErrors) / sizeof(kRecordingErrors[0]));
    return kRecordingErrors[code >= 0 && code < rows ? code : kUnknownError];
}

// Runs after the bar may be gone: it needs nothing of it.
void showBlockingPlayerWarning()
{
    const StatusMenuLock menuOff;
    ProtectedPlayer::showWarning();
}

} // namespace

VideoRecCtlWdg::VideoRecCtlWdg(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui::VideoRecCtlWdg>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::WindowStaysOnTopHint);
    // A coarse timer may fire a little early, and the tick would read a second short.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &ClockTimer::timeout, this, &VideoRecCtlWdg::onShowMessage);

    connect(m_ui->btnPause, &QAbstractButton::clicked, this, &VideoRecCtlWdg::onBtnPauseClicked);
    connect(m_ui->btnResume, &QAbstractButton::clicked, this, &VideoRecCtlWdg::onBtnResumeClicked);
    connect(m_ui->btnStop, &QAbstractButton::clicked, this, &VideoRecCtlWdg::onBtnStopClicked);
    connect(m_ui->btnSnapshot, &QAbstractButton::clicked, this, &VideoRecCtlWdg::onSnapshot);
    connect(m_ui->btnEdit, &QAbstractButton::clicked, this, &VideoRecCtlWdg::onBtnEditClicked);
    connect(m_ui->btnHide, &QAbstractButton::clicked, this, &QWidget::hide);
    FfColor* palette = m_ui->frameEdit;
    connect(palette, &FfColor::redo, this, &VideoRecCtlWdg::onRedo);
    connect(palette, &FfColor::undo, this, &VideoRecCtlWdg::onUndo);
    connect(palette, &FfColor::startCanvs, this, &VideoRecCtlWdg::onStartCanvs);
    connect(palette, &FfColor::stopCanvs, this, &VideoRecCtlWdg::onStopCanvs);
    connect(palette, &FfColor::clear, this, &VideoRecCtlWdg::onClear);
    m_ui->btnResume->hide();
    // Nothing stops before the recording runs: start() begins the count to Stop.
    m_ui->btnStop->setEnabled(false);
    palette->hide();
    palette->setHasBlur(false);

    SignalsTransfer* hub = SignalsTransfer::instance();
    connect(hub, &SignalsTransfer::canvasNumChange, palette, &FfColor::setNumberNumber, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::RRBeginDrag, this, &QWidget::hide, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::recordErrorOccur, this, &VideoRecCtlWdg::onRecordErrorOccur, Qt::QueuedConnection);

    const RecordParameter* parameters = RecordParameter::instance();
    if (parameters->isWindowRecord() && parameters->getWindowModle() != kWindowModeAllButChosen)
        m_ui->btnEdit->setEnabled(false);

    postCreateDerivedDialog(false, false, nullptr);
    setFixedHeight(m_collapsedHeight);
}

VideoRecCtlWdg::~VideoRecCtlWdg()
{
    m_timer.stop();
    RecordingSession::instance()->barDestroyed();
}

void VideoRecCtlWdg::setMainWindowBase(QWidget* frame)
{
    m_frame = frame;
}

bool VideoRecCtlWdg::isAudioOnly() const
{
    const RecordParameter* parameters = RecordParameter::instance();
    return !parameters->getVideoEnable() && !parameters->isWindowRecord();
}

bool VideoRecCtlWdg::initRecord()
{
    Log(kTag, 1, "initRecord");
    if (isAudioOnly()) {
        setRecordAudio();
        return ScreenRecorder::instance()->recordAudio();
    }
    return ScreenRecorder::instance()->recordVideo();
}

void VideoRecCtlWdg::setRecordAudio()
{
    m_ui->btnSnapshot->setEnabled(false);
    m_ui->btnEdit->setEnabled(false);
}

void VideoRecCtlWdg::start()
{
    Log(kTag, 1, "start Rec");
    RecordingSession::instance()->recordingStarted();
    ScreenRecorder::instance()->start();
    m_accumulatedSeconds = 0;
    m_stopwatchStart = Clock::now();
    m_timer.start(kTickMs);
    m_ui->btnStop->setEnabled(false);
    StatusItem::current().setStopEnable(false);
}

void VideoRecCtlWdg::pauseOrResume()
{
    if (RecordParameter::instance()->m_bPaused)
        onBtnResumeClicked();
    else
        onBtnPauseClicked();
}

int VideoRecCtlWdg::recordedSeconds() const
{
    const qint64 sinceResume = m_stopwatchStart.isValid() ? m_stopwatchStart.msecsTo(Clock::now()) : 0;
    return m_accumulatedSeconds + int(sinceResume / 1000);
}

QString VideoRecCtlWdg::timeCounter()
{
    m_currentSeconds = recordedSeconds();
    return Utils::getTimeText(m_currentSeconds);
}

void VideoRecCtlWdg::onShowMessage()
{
    if (!RecordParameter::instance()->m_bRecording)
        return;
    qint64 recordedBytes = 0;
    if (!measureRecordedSize(recordedBytes))
        return;
    const int seconds = recordedSeconds();
    if (seconds >= kStopEnabledAfterSeconds) {
        m_ui->btnStop->setEnabled(true);
        StatusItem::current().setStopEnable(true);
    }
    if (seconds % kFreeSpaceEverySeconds == 1) {
        bool measured = false;
        const qint64 freeBytes = Utils::freeDiskSize(ScreenRecorder::instance()->getTmpFilePath(), measured);
        // A folder whose space cannot be measured is not short of it.
        if (measured) {
            m_freeBytes = freeBytes;
            if (m_freeBytes < kLeastFreeBytes) {
                lowDiskStop();
                return;
            }
        }
    }
    m_ui->lblLength->setText(timeCounter());
    showSize(recordedBytes);
    StatusItem::current().setRecordInfo(m_ui->lblLength->text(), m_ui->lblSize->text());
    applyStopRules();
}

bool VideoRecCtlWdg::measureRecordedSize(qint64& bytes)
{
    ScreenRecorder* recorder = ScreenRecorder::instance();
    if (isAudioOnly()) {
        bytes = recorder->getAudioTempFileSize();
        return true;
    }
    // The rules below stop at once, whatever Stop's state: waiting for Stop would only repeat them.
    if (m_currentSeconds > 0 && ProtectedPlayer::isRunning()) {
        QTimer::singleShot(kPlayerWarningDelayMs, qApp, &showBlockingPlayerWarning);
        Log(kTag, 1, "Golden Lion player");
        stopRecording();
        return false;
    }
    if (Utils::getFileSuffix() == QLatin1String("gif")) {
        bytes = recorder->getGifSize();
        if (bytes == -1) {
            Log(kTag, 1, "gif file Size overflow!");
            stopRecording();
            return false;
        }
        return true;
    }
    bytes = Utils::getFileSize(recorder->getTmpFilePath());
    return true;
}

void VideoRecCtlWdg::showSize(qint64 recordedBytes)
{
    m_ui->lblSize->setText(Utils::getRecordedAndFreeText(recordedBytes, m_freeBytes));
}

void VideoRecCtlWdg::applyStopRules()
{
    if (RecordingSession::instance()->stopRuleMet(m_currentSeconds))
        onBtnStopClicked();
}

void VideoRecCtlWdg::onBtnStopClicked()
{
    if (m_ui->btnStop->isEnabled())
        stopRecording();
}

void VideoRecCtlWdg::stopRecording()
{
    if (!RecordingSession::instance()->recordingStopping())
        return;
    m_timer.stop();
    m_accumulatedSeconds = 0;
    ScreenRecorder::instance()->stop();
    // Only now: without a compositor the bar's pixels stay on the screen until the window below
    // redraws, and a picture taken meanwhile would show the bar the recording leaves out.
    hide();
    emit SignalsTransfer::instance()->dealRecordStopUI();
}

void VideoRecCtlWdg::onBtnPauseClicked()
{
    // Before start() (the wait or the countdown) there is nothing to pause, and a pause then would
    // leave the bar counting a recording it believes paused.
    if (!m_timer.isActive())
        return;
    RecordingSession::instance()->recordingPaused(true);
    m_timer.stop();
    m_accumulatedSeconds = recordedSeconds();
    m_stopwatchStart = QDateTime();
    m_ui->btnPause->hide();
    m_ui->btnResume->show();
    ScreenRecorder::instance()->pause();
}

void VideoRecCtlWdg::onBtnResumeClicked()
{
    RecordingSession::instance()->recordingPaused(false);
    m_stopwatchStart = Clock::now();
    m_timer.start(kTickMs);
    m_ui->btnPause->show();
    m_ui->btnResume->hide();
    ScreenRecorder::instance()->resume();
}

void VideoRecCtlWdg::lowDiskStop()
{
    Log(kTag, 1, "disk size is full");
    onBtnPauseClicked();
    const bool barStays = DlgRecingSizetip::waitForSpace(this, [this] {
        bool measured = false;
        m_freeBytes = Utils::freeDiskSize(ScreenRecorder::instance()->getTmpFilePath(), measured);
        return m_freeBytes > kLeastFreeBytes;
    });
    if (barStays)
        onBtnStopClicked();
}

void VideoRecCtlWdg::onRecordErrorOccur(int code)
{
    m_timer.stop();
    ScreenRecorder::instance()->stop();
    hide();
    const RecordingError& error = recordingError(code);
    QPointer<VideoRecCtlWdg> self(this);
    {
        const StatusMenuLock menuOff;
        RyMessageBox::information(m_frame, RyProductInfo::productName(),
            tr("Recording is interrupted. %1 You can preview and save the recorded content (error code: %2).")
                .arg(QCoreApplication::translate("RyDialogBase", error.message), QString::fromLatin1(error.code)),
            QDialogButtonBox::Ok, QDialogButtonBox::NoButton, QDialogButtonBox::Cancel);
        RYGA::CEIP(QStringLiteral("recorderbehavior"), QStringLiteral("failed_recording"), 0,
            QString::fromLatin1(error.analyticsLabel), 0);
    }
    if (!self)
        return;
    // Even within the first seconds: what was recorded goes on to the preview.
    QTimer::singleShot(1, this, &VideoRecCtlWdg::stopRecording);
}

void VideoRecCtlWdg::onSnapshot()
{
    const QString path = ScreenRecorder::instance()->snapshot();
    const QImage image(path);
    if (image.isNull())
        return;
    const QString size = Utils::getSizeText(QFileInfo(path).size());
    const QString resolution = QString::asprintf("%d*%d", image.width(), image.height());
    SignalsTransfer::instance()->addHistoryFile(path, 0, resolution, QString(), size);

    // The picture flies into the Snapshot button. Nothing waits for it: the bar may be stopped and
    // deleted meanwhile, and the popup, its child, goes with it.
    const QPoint target = m_ui->btnSnapshot->mapToGlobal(QPoint(0, 0));
    auto* popup = new DlgPaintToScreen(this);
    popup->setShowClose(false);
    popup->setImg(image);
    popup->setGeometry(QRect(target - QPoint(kFlyInSize, kFlyInSize), target - QPoint(1, 1)));
    popup->setVisible(true);
    auto* flight = new QPropertyAnimation(popup, "geometry", popup);
    flight->setEndValue(QRect(target, QSize(1, 1)));
    connect(flight, &QPropertyAnimation::finished, popup, [popup] {
        popup->close();
        popup->deleteLater();
    });
    flight->start();
}

void VideoRecCtlWdg::onFullScreenChanged(bool) { }

void VideoRecCtlWdg::onBtnEditClicked()
{
    m_ui->btnHide->setEnabled(!m_drawing);
    FfColor* palette = m_ui->frameEdit;
    if (!palette->isHidden()) {
        palette->hide();
        setFixedHeight(m_collapsedHeight);
    } else {
        palette->show();
        setFixedHeight(m_expandedHeight);
    }
    RecordParameter* parameters = RecordParameter::instance();
    emit resized(Utils::DisplayRectToScreen(parameters->getUseDisplayIndex(), parameters->getVideoRect()));
}

void VideoRecCtlWdg::onStartCanvs(int shape)
{
    m_ui->btnHide->setEnabled(false);
    ScreenRecorder* recorder = ScreenRecorder::instance();
    if (shape == Canvas_None || !recorder->isCanvas())
        return;
    const FfColor* palette = m_ui->frameEdit;
    recorder->onStartCanvs(shape, palette->getFontSize(), palette->getPainterSize(), palette->getColor(),
        palette->getBackgroundColor(), canvasFontFamily(), palette->numberNumber());
    m_drawing = true;
    // The canvas covers the recorded area and takes the pointer there: the bar stays above it.
    raise();
}

void VideoRecCtlWdg::onStopCanvs(bool closePalette)
{
    m_ui->btnHide->setEnabled(true);
    if (!m_drawing)
        return;
    ScreenRecorder::instance()->onStopCanvs();
    m_drawing = false;
    if (closePalette)
        m_ui->btnEdit->click();
}

void VideoRecCtlWdg::onRedo()
{
    if (ScreenRecorder::instance()->isCanRedo())
        ScreenRecorder::instance()->onRedo();
}

void VideoRecCtlWdg::onUndo()
{
    if (ScreenRecorder::instance()->isCanUndo())
        ScreenRecorder::instance()->onUndo();
}

void VideoRecCtlWdg::onClear()
{
    ScreenRecorder::instance()->onClear();
}

void VideoRecCtlWdg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        RyDialogBase::keyPressEvent(event);
        return;
    }
    if (!m_drawing) {
        onBtnStopClicked();
        return;
    }
    m_ui->btnHide->setEnabled(true);
    ScreenRecorder::instance()->onStopCanvs();
    m_drawing = false;
    // The palette forgets its tool too, so that choosing it again starts drawing.
    m_ui->frameEdit->setStopCanvs();
    m_ui->btnEdit->click();
}

void VideoRecCtlWdg::showEvent(QShowEvent* event)
{
    RecordingSession::instance()->barShown(true);
    Utils::setTopWindowLevel(this, true);
    RyDialogBase::showEvent(event);
}

void VideoRecCtlWdg::hideEvent(QHideEvent* event)
{
    RecordingSession::instance()->barShown(false);
    RyDialogBase::hideEvent(event);
}
