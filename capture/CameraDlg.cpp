/*
 * Runs the webcam window in one of two modes fixed at construction: a recorder with buttons, time
 * and size figures, or a bare overlay moved and sized with the mouse. CameraManager holds the
 * camera; the window asks it to open, record, pause and stop. A recording goes from
 * on_btnRec_clicked through half-second ticks in onUpdateInfo to stopRecording, and normally ends
 * in onRecordingFinish or onRecordingError. RecordParameter's shared flags tell whether a
 * recording runs or is paused, and RecordingSession is told of the changes. The finish path checks
 * a QPointer after a box or preview, because the window may be deleted while one is up.
 */
#include "CameraDlg.h"

#include "CameraManager.h"
#include "Log.h"
#include "RyComboboxViewItemDelegate.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "WindowGrip.h"
#include "foundation/Clock.h"
#include "foundation/ClockTimer.h"
#include "foundation/DlgSetPermissions.h"
#include "foundation/FeedBackDialog.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/StatusItem.h"
#include "foundation/Utils.h"
#include "foundation/widgets/DlgPaintToScreen.h"
#include "recorder/DeviceManager.h"
#include "recorder/DlgRecingSizetip.h"
#include "recorder/RecordParameter.h"
#include "recorder/RecordingSession.h"
#include "recorder/ScreenRecorder.h"
#include "ui_CameraDlg.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
const char* const kTag = "camera";
// A first overlay is a preview beside the work, not over it: this wide, as tall as the camera's
// picture makes it.
const int kDefaultOverlayWidth = 320;
// Used while no camera reports a size; 320x180 is a 16:9 picture.
const QSize kDefaultOverlaySize(kDefaultOverlayWidth, 180);
// The floor for the overlay and the picture in it, and for the height of a first overlay.
const QSize kMinimumViewSize(113, 64);
const int kTickMs = 500;
// Stop is offered from this second of a recording on.
const int kStopEnabledAfterSeconds = 4;
// The free space is measured at seconds 1, 6, 11, ...
const int kFreeSpaceEverySeconds = 5;
// 4 GiB, that is 4 * 1024 * 1024 * 1024 bytes. Less than this stops a recording.
const qint64 kLeastFreeBytes = 4294967296LL;
const int kCameraNameWidth = 150;
const Qt::WindowFlags kRecorderFlags = Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

// Keeps the width at 320 and derives the height from the camera's shape in whole pixels: 640x480
// gives 320 * 480 / 640 = 240. A very wide picture such as 2560x400 would give 50 and is raised to
// 64.
QSize defaultOverlaySize()
{
    // getVideoSize leaves both untouched when no camera is open, so these zeros are what leads to
    // the fixed size below.
    int width = 0;
    int height = 0;
    CameraManager::instance()->getVideoSize(width, height);
    if (width <= 0 || height <= 0)
        return kDefaultOverlaySize;
    return QSize(kDefaultOverlayWidth, std::max(kMinimumViewSize.height(), kDefaultOverlayWidth * height / width));
}

} // namespace

CameraDlg::CameraDlg(bool recordMode, QWidget* parent)
    : RyDialogBase(parent, recordMode ? kRecorderFlags : Qt::WindowStaysOnTopHint | Qt::WindowMinMaxButtonsHint)
    , m_ui(std::make_unique<Ui::CameraDlg>())
    , m_recordMode(recordMode)
    , m_photoName(QStringLiteral("Camera_"))
{
    // The generated code also connects slots by name: on_btnRec_clicked and on_btnStop_clicked
    // have no connect of their own and must keep names that match their buttons.
    m_ui->setupUi(this);
    m_ui->frmSetting->hide();
    // Runs before the camera list is filled, so the list's change signal is already connected by
    // then and has to be blocked there.
    if (m_recordMode) {
        m_tick = std::make_unique<ClockTimer>();
        connect(m_tick.get(), &ClockTimer::timeout, this, &CameraDlg::onUpdateInfo);
        setWindowTitle(tr("Webcam Recorder"));
        setUpRecordMode();
    } else {
        // The window list finds the overlay by this exact, untranslated title.
        setWindowTitle(QStringLiteral("Webcam Recorder"));
        // The overlay has no frame: the mouse moves and sizes it on its picture.
        new WindowGrip(this);
    }
    setAttribute(Qt::WA_TranslucentBackground, false);
    m_ui->cmbCamera->installEventFilter(this);
    fillCameraList();
    DeviceManager* devices = DeviceManager::instance();
    const int microphones = devices->getAudioCaptureDeviceCount();
    for (int index = 0; index < microphones; ++index)
        m_ui->cmbMicrophone->addItem(devices->getAudioCaptureDeviceInfo(index));

    m_ui->btnStop->hide();
    // The list is empty when there is no default camera; then nothing is opened.
    if (m_ui->cmbCamera->count() > 0)
        CameraManager::instance()->openCamera(m_ui->wdgRender, m_recordMode);

    SignalsTransfer* hub = SignalsTransfer::instance();
    // The engine may report from its own threads. A queued connection moves the work to the
    // window's thread and lets the engine's call return before a box or a preview opens.
    connect(hub, &SignalsTransfer::cameraRecordError, this, &CameraDlg::onRecordingError, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::cameraRecordFinish, this, &CameraDlg::onRecordingFinish, Qt::QueuedConnection);
    m_ui->cmbMicrophone->hide();

    postCreateDerivedDialog(m_recordMode, false, nullptr);
    Utils::setTopWindowLevel(this, false);
    // The drop-down lists are top-level windows of their own, so the level set on the dialog does
    // not reach them.
    Utils::setTopWindowLevel(m_ui->cmbCamera->view()->window(), false);
    Utils::setTopWindowLevel(m_ui->cmbMicrophone->view()->window(), false);
}

// Only the overlay's size is stored, for resizeView to read back; the position is stored in both
// modes.
CameraDlg::~CameraDlg()
{
    if (!m_recordMode)
        Settings::set(SettingsKeys::kCameraSize, size());
    Settings::set(SettingsKeys::kCameraPos, pos());
    // The camera draws into wdgRender, so it is let go here, while the child widgets still exist.
    CameraManager::release();
    if (m_tick)
        m_tick->stop();
    RecordParameter::instance()->setOnlyRecordCamera(false);
}

// Connects the buttons that exist for recording only. The overlay never comes here, so its
// m_delegate stays null and showEvent relies on that.
void CameraDlg::setUpRecordMode()
{
    m_ui->frmSetting->show();
    showIdleLayout();
    m_ui->btnPause->hide();
    m_ui->btnResume->hide();
    // The combo box owns its delegate.
    m_delegate = new RyComboboxViewItemDelegate(m_ui->cmbCamera);
    m_ui->cmbCamera->setItemDelegate(m_delegate);
    connect(m_ui->btnSnapshot, &QPushButton::clicked, this, &CameraDlg::snapshot);
    connect(m_ui->cmbCamera, qOverload<int>(&QComboBox::currentIndexChanged), this,
        qOverload<int>(&CameraDlg::onCameraItemChanged));
    connect(m_ui->btnMic, &QPushButton::clicked, this, &CameraDlg::changeMicState);
    connect(m_ui->btnMicOff, &QPushButton::clicked, this, &CameraDlg::changeMicState);
    connect(m_ui->btnPause, &QPushButton::clicked, this, &CameraDlg::onPause);
    connect(m_ui->btnResume, &QPushButton::clicked, this, &CameraDlg::onResume);

    DeviceManager* devices = DeviceManager::instance();
    // The stored choice counts only while a microphone is present and permitted. The setting
    // itself is not rewritten, so the choice comes back once both are true again.
    m_micEnabled = devices->getAudioCaptureDeviceCount() > 0
        && devices->isPermissionMicrophone() == Permission_Authorized && Settings::flag(SettingsKeys::kCameraMicEnable);
    showMicState();
}

// Each item shows a name cut to 150 pixels but carries the full name as its data, which is what
// onCameraItemChanged looks the camera up by.
void CameraDlg::fillCameraList()
{
    // The default camera opens below; filling the list must not open it a first time.
    const QSignalBlocker blocker(m_ui->cmbCamera);
    const QFontMetrics metrics(font());
    for (const QString& name : CameraManager::instance()->getCameras()) {
        const QString shown = metrics.horizontalAdvance(name) > kCameraNameWidth
            ? metrics.elidedText(name, Qt::ElideRight, kCameraNameWidth)
            : name;
        m_ui->cmbCamera->addItem(shown, name);
    }
}

void CameraDlg::setMainWindowBase(QWidget* frame)
{
    m_frame = frame;
}

void CameraDlg::resizeView()
{
    setMinimumSize(kMinimumViewSize);
    m_ui->frmView->setMinimumSize(kMinimumViewSize);
    // The default is worked out even when a size is stored, since value_or takes it as an ordinary
    // argument; the camera is therefore asked for its size each time.
    resize(Settings::stored(SettingsKeys::kCameraSize).value_or(defaultOverlaySize()).toSize());
}

bool CameraDlg::isSanping() const
{
    return m_snapping;
}

// A name that is no longer listed is ignored and the open camera stays. Otherwise openCamera lets
// the old camera go first, so a failed switch leaves none open.
void CameraDlg::onCameraItemChanged(QString name)
{
    if (CameraManager::instance()->getCameras().contains(name))
        CameraManager::instance()->openCamera(name, m_ui->wdgRender, m_recordMode);
}

void CameraDlg::onCameraItemChanged(int index)
{
    onCameraItemChanged(m_ui->cmbCamera->itemData(index).toString());
}

void CameraDlg::showMicState()
{
    m_ui->btnMic->setVisible(m_micEnabled);
    m_ui->btnMicOff->setVisible(!m_micEnabled);
}

// Switching on needs a permitted microphone, and a refusal opens the guide; switching off asks for
// nothing. Without a microphone the state is forced to off.
void CameraDlg::changeMicState()
{
    DeviceManager* devices = DeviceManager::instance();
    if (devices->getAudioCaptureDeviceCount() == 0) {
        m_micEnabled = false;
    } else {
        m_micEnabled = !m_micEnabled;
        const Permission_Result asked = m_micEnabled ? devices->isPermissionMicrophone() : Permission_Authorized;
        if (asked != Permission_Authorized) {
            DlgSetPermissions guide(this);
            guide.setMainWindow(m_frame);
            guide.setshowGuide(Privacy_Microphone, asked == Permission_NotDetermined);
            guide.setWindowModality(Qt::WindowModal);
            guide.exec();
            // Asked again because the user may have granted it while the guide was up. On a
            // refusal the flag returns to off, which the buttons still show, and the stored choice
            // is left alone.
            if (devices->isPermissionMicrophone() != Permission_Authorized) {
                m_micEnabled = false;
                return;
            }
        }
    }
    showMicState();
    Settings::set(SettingsKeys::kCameraMicEnable, m_micEnabled);
}

void CameraDlg::showIdleLayout()
{
    m_ui->btnRec->show();
    m_ui->frmDevices->show();
    m_ui->frmMic->show();
    m_ui->btnStop->hide();
    m_ui->frmSize->hide();
    m_ui->frmPause->hide();
}

// Stop starts disabled here, in the window and in the status item alike; onUpdateInfo enables both
// from the fourth second.
void CameraDlg::showRecViewInfo()
{
    m_ui->btnPause->show();
    m_ui->btnResume->hide();
    m_ui->btnStop->show();
    m_ui->btnStop->setEnabled(false);
    StatusItem::current().setStopEnable(false);
    m_ui->btnRec->hide();
    m_ui->frmDevices->hide();
    m_ui->frmMic->hide();
    m_ui->frmSize->show();
    m_ui->frmPause->show();
}

// Checks the temporary folder and the shared state, clears the old movie, starts the camera, and
// only then tells the session and changes the layout. A refused start therefore leaves the idle
// layout in place.
void CameraDlg::on_btnRec_clicked()
{
    if (!m_recordMode)
        return;
    Log(kTag, 1, "start record");
    Utils::removeTempRoot();
    if (!ScreenRecorder::instance()->checkTempfilePath(this)) {
        Log(kTag, 1, "temp path have question, need reset");
        return;
    }
    if (m_frame)
        m_frame->hide();
    RecordParameter* parameters = RecordParameter::instance();
    if (parameters->m_bRecording || parameters->m_bPreviewing) {
        Log(kTag, 1, "start record cancel, recording:%d, preview:%d", int(parameters->m_bRecording),
            int(parameters->m_bPreviewing));
        return;
    }
    // The state is read when the shot fires, not now: a start that failed or a pause within this
    // half second leaves the tick off. After a pause, onResume starts it.
    Clock::singleShot(kTickMs, this, [this] {
        if (RecordParameter::instance()->m_bRecording && !RecordParameter::instance()->m_bPaused)
            m_tick->start(kTickMs);
    });
    m_ui->lblLength->setText(Utils::getTimeText(0));
    m_moviePath = Utils::getRecorderTmpRoot() + QStringLiteral("/.CaptureCamera.mov");
    // The movie has the same name each time, so a leftover of an earlier recording must go first.
    QFile::remove(m_moviePath);
    // An empty name means the microphone is off; record() looks at nothing else in it.
    const QString microphone = m_micEnabled ? m_ui->cmbMicrophone->currentText() : QString();
    Settings::set(SettingsKeys::kOutputVideo, m_moviePath);
    if (parameters->getSysAudioEnable() && !DeviceManager::instance()->checkVirtualAudioDriver())
        parameters->setSysAudioEnable(false);
    if (!CameraManager::instance()->record(m_moviePath, microphone)) {
        // Nothing records: the user hears why, and the window stays ready for another try.
        Log(kTag, 2, "the camera does not record");
        onRecordingError();
        return;
    }
    RecordingSession::instance()->recordingStarted();
    // While recording the window stays on top. Changing the flags hides a window in Qt, so it has
    // to be shown again.
    hide();
    setWindowFlags(Qt::WindowStaysOnTopHint | kRecorderFlags);
    show();
    showRecViewInfo();
}

void CameraDlg::on_btnStop_clicked()
{
    if (m_ui->btnStop->isEnabled())
        stopRecording();
}

// Ends in one of three ways: the session refuses and nothing more happens, the camera stops and
// its finish signal follows, or the camera fails to stop and the session is told at once.
bool CameraDlg::stopRecording()
{
    showMicState();
    showIdleLayout();
    RecordingSession* session = RecordingSession::instance();
    if (!session->recordingStopping())
        return false;
    m_tick->stop();
    const bool stopped = CameraManager::instance()->stopRecord();
    if (!stopped) {
        // No finish follows: the recording is over here.
        Log(kTag, 2, "stop camera recording error!");
        session->cameraFailed();
    }
    return stopped;
}

// Returns false when there is nothing to wait for or the stop failed, so the caller goes on
// closing at once.
bool CameraDlg::closeAfterRecording()
{
    if (!m_recordMode || !RecordParameter::instance()->m_bRecording)
        return false;
    // The movie is previewed and saved first; the finish closes the window.
    m_closeRequested = stopRecording();
    return m_closeRequested;
}

// The tick stops with the camera, so the time and size shown stand still until onResume.
void CameraDlg::onPause()
{
    m_ui->btnPause->hide();
    m_ui->btnResume->show();
    CameraManager* cameras = CameraManager::instance();
    if (!cameras->isCameraRunning())
        return;
    m_tick->stop();
    cameras->pause();
    RecordingSession::instance()->recordingPaused(true);
}

void CameraDlg::onResume()
{
    m_ui->btnPause->show();
    m_ui->btnResume->hide();
    CameraManager* cameras = CameraManager::instance();
    if (!cameras->isCameraRunning())
        return;
    m_tick->start(kTickMs);
    cameras->resume();
    RecordingSession::instance()->recordingPaused(false);
    // Refreshes the figures now instead of half a second later.
    onUpdateInfo();
}

void CameraDlg::pauseOrResume()
{
    const RecordParameter* parameters = RecordParameter::instance();
    // Only a webcam recording pauses: an idle window has nothing to pause.
    if (!m_recordMode || !parameters->m_bRecording)
        return;
    if (parameters->m_bPaused)
        onResume();
    else
        onPause();
}

// The status flag is needed too, as an open camera counts as running even when idle. In the first
// seconds this does nothing, because Stop is still disabled.
void CameraDlg::startOrStop()
{
    Log(kTag, 1, "startOrStop");
    if (CameraManager::instance()->isCameraRunning() && RecordParameter::instance()->m_bRecording)
        on_btnStop_clicked();
    else
        on_btnRec_clicked();
}

// One tick: opens the Stop gate, checks the disk, applies the stop rule, then writes the figures.
// Either stop can end the recording, so the figures come last.
void CameraDlg::onUpdateInfo()
{
    const RecordParameter* parameters = RecordParameter::instance();
    if (!parameters->m_bRecording)
        return;
    CameraManager* cameras = CameraManager::instance();
    const qint64 recordedBytes = cameras->getVideoFileSize();
    // Whole seconds, rounded down: 3.9 gives 3, so Stop stays closed until a full 4.
    const int seconds = std::max(0, int(std::trunc(cameras->getVideoDuration())));
    if (seconds >= kStopEnabledAfterSeconds) {
        m_ui->btnStop->setEnabled(true);
        StatusItem::current().setStopEnable(true);
    }
    // The remainder is tested first, so the disk is measured only in those seconds; between them
    // the label shows the last measured value.
    if (seconds % kFreeSpaceEverySeconds == 1 && measureFreeBytes() && m_freeBytes < kLeastFreeBytes) {
        lowDiskStop();
        return;
    }
    // Goes through the button's gate. A rule met at second 2 has no effect yet and is asked again
    // on the next tick; at second 4 the gate was opened just above.
    if (RecordingSession::instance()->stopRuleMet(seconds)) {
        on_btnStop_clicked();
        // The stop put up the idle face; this tick's figures must not write over it.
        if (!parameters->m_bRecording)
            return;
    }
    m_ui->lblLength->setText(Utils::getTimeText(seconds));
    m_ui->lblSize->setText(Utils::getRecordedAndFreeText(recordedBytes, m_freeBytes));
    StatusItem::current().setRecordInfo(m_ui->lblLength->text(), m_ui->lblSize->text());
}

bool CameraDlg::measureFreeBytes()
{
    bool measured = false;
    const qint64 freeBytes = Utils::freeDiskSize(ScreenRecorder::instance()->getTmpFilePath(), measured);
    // A folder whose space cannot be measured is not short of it.
    if (measured)
        m_freeBytes = freeBytes;
    return measured;
}

// Pauses so that the recording does not grow while the user makes room. Exactly 4 GiB counts as
// neither short nor enough, since the stop wants less and the callback more.
void CameraDlg::lowDiskStop()
{
    Log(kTag, 1, "disk size is full");
    onPause();
    const bool windowStays
        = DlgRecingSizetip::waitForSpace(this, [this] { return measureFreeBytes() && m_freeBytes > kLeastFreeBytes; });
    // Calls stopRecording directly: space can run short at second 1, when the Stop button is
    // disabled and its slot would do nothing.
    if (windowStays)
        stopRecording();
}

void CameraDlg::onRecordingFinish(bool notSaved)
{
    if (m_errorBoxOpen) {
        // What was recorded goes on to the preview once the failure has been read.
        m_pendingFinish = notSaved;
        return;
    }
    QPointer<CameraDlg> self(this);
    if (notSaved) {
        RecordingSession::instance()->cameraFailed();
        showFeedbackOffer(
            tr("Failed to save file, (error code: 1002), you can click OK to give feedback on this issue."));
    } else {
        previewAndSave();
    }
    // The request is cleared as it is read, so it closes the window for this recording only and
    // not after a later one.
    if (self && std::exchange(m_closeRequested, false))
        close();
}

void CameraDlg::previewAndSave()
{
    Log(kTag, 1, "stop camera recording success!");
    hide();
    QPointer<CameraDlg> self(this);
    RecordingSession::instance()->showCameraRecording(m_moviePath, m_frame, this);
    if (!self)
        return;
    // Drops the on-top flag set at the start of recording; the window needs show() again after
    // that.
    setWindowFlags(kRecorderFlags);
    show();
}

// Reached from the engine's signal and directly when a start fails. The session and the layout are
// reset before the box opens, so the window is already idle behind it.
void CameraDlg::onRecordingError()
{
    RecordingSession::instance()->cameraFailed();
    showIdleLayout();
    showMicState();
    if (m_tick)
        m_tick->stop();
    QPointer<CameraDlg> self(this);
    // The box runs its own event loop, in which a queued finish can arrive. The flag makes
    // onRecordingFinish store it, and it is replayed below after the box has closed.
    m_errorBoxOpen = true;
    showFeedbackOffer(
        tr("Webcam recording failed, (error code: 1001), you can click OK to give feedback on this issue."));
    if (!self)
        return;
    m_errorBoxOpen = false;
    if (const std::optional<bool> finish = std::exchange(m_pendingFinish, std::nullopt))
        onRecordingFinish(*finish);
}

void CameraDlg::showFeedbackOffer(const QString& text)
{
    // Held until the function returns, so it covers the feedback form as well as the box.
    const StatusMenuLock menuOff;
    QPointer<CameraDlg> self(this);
    const int answer = RyMessageBox::information(this, RyProductInfo::productName(), text,
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok, QDialogButtonBox::Cancel);
    if (self && answer == QDialogButtonBox::Ok)
        FeedBackDialog::showFeedBack(this);
}

void CameraDlg::snapshot()
{
    QPointer<CameraDlg> self(this);
    m_snapping = true;
    CameraManager* cameras = CameraManager::instance();
    if (cameras->isCameraRunning()) {
        const QString folder = Utils::getSnapshotPath();
        QDir().mkpath(folder);
        const QString path = m_photoName.next(folder);
        if (cameras->capture(path)) {
            // The saved photo is read back for its real size, which goes into the history as text
            // such as 1280*720.
            const QImage photo(path);
            SignalsTransfer::instance()->addHistoryFile(path, 0,
                QString::asprintf("%d*%d", photo.width(), photo.height()), QString(),
                Utils::getSizeText(QFileInfo(path).size()));
            DlgPaintToScreen::flyPhoto(this, photo, geometry());
        }
    }
    if (self)
        m_snapping = false;
}

// While recording, the first close only stops and is ignored; onRecordingFinish calls close()
// later, and that one passes through.
void CameraDlg::closeEvent(QCloseEvent* event)
{
    if (closeAfterRecording()) {
        event->ignore();
        return;
    }
    emit closes(false);
    RyDialogBase::closeEvent(event);
}

void CameraDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (closeAfterRecording())
            return;
        emit closes(false);
    }
    RyDialogBase::keyPressEvent(event);
}

bool CameraDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->cmbCamera && event->type() == QEvent::ToolTip) {
        QToolTip::showText(
            static_cast<QHelpEvent*>(event)->globalPos(), m_ui->cmbCamera->currentText(), m_ui->cmbCamera);
        return true;
    }
    return RyDialogBase::eventFilter(watched, event);
}

void CameraDlg::showEvent(QShowEvent* event)
{
    RyDialogBase::showEvent(event);
    if (!m_delegate)
        return;
    // The colours are Qt properties that can be set after construction, so they are handed over at
    // each show.
    m_delegate->setColors(m_colorHover, m_colorNormal, m_colorBacHover, m_colorBacNormal);
}

void CameraDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // retranslateUi can write the form's own title, so it is set again afterwards; the
        // overlay's must stay untranslated.
        setWindowTitle(m_recordMode ? tr("Webcam Recorder") : QStringLiteral("Webcam Recorder"));
    }
    RyDialogBase::changeEvent(event);
}
