#include "RecordingSession.h"

#include "DeviceManager.h"
#include "Log.h"
#include "RecordParameter.h"
#include "RegionRules.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "ScreenRecorder.h"
#include "ShowPicture.h"
#include "VideoRecCtlWdg.h"
#include "foundation/Clock.h"
#include "foundation/FeedBackDialog.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/StatusItem.h"
#include "foundation/Utils.h"
#include "foundation/WhenOnScreen.h"

#include <QFileInfo>

namespace {
const char* const kTag = "RecordingSession";
// Between the checks and the start: the panel and the region box have time to leave the screen.
const int kStartDelayMs = 500;
// The longest the recording waits for its control bar to reach the screen.
const int kBarOnScreenTimeoutMs = 5000;
// After the preview: the completion action (shut down, sleep, quit) follows the saved file.
const int kCompletionDelayMs = 500;
// The kind of recording a due task asks for that the webcam recorder makes.
const int kTaskRecordsWebcam = 4;

bool recordsPicture(RecordParameter* parameters)
{
    return parameters->getVideoEnable() || parameters->isWindowRecord();
}

} // namespace

RecordingSession::~RecordingSession()
{
    // The program quits during a recording: what was recorded is written out.
    if (m_bar && isRecording())
        ScreenRecorder::instance()->stop();
    m_state = RecordingState::Idle;
    delete m_bar.data();
}

void RecordingSession::setHost(RecordingHost* host)
{
    m_host = host;
}

void RecordingSession::setPreviewRunner(PreviewRunner runner)
{
    m_previewRunner = std::move(runner);
}

void RecordingSession::setTaskStopRule(TaskStopRule rule)
{
    m_taskStopRule = std::move(rule);
}

bool RecordingSession::isRecording()
{
    switch (instance()->m_state) {
    case RecordingState::Preparing:
    case RecordingState::CountingDown:
    case RecordingState::Recording:
    case RecordingState::Paused:
        return true;
    default:
        return false;
    }
}

bool RecordingSession::isPaused()
{
    return instance()->m_state == RecordingState::Paused;
}

bool RecordingSession::isPreviewing()
{
    const RecordingSession* session = instance();
    return session->m_state == RecordingState::Previewing || session->m_previewsOpen > 0;
}

bool RecordingSession::isBarHidden()
{
    return instance()->m_barHidden;
}

bool RecordingSession::isStartedByTask()
{
    return instance()->m_byTask;
}

bool RecordingSession::stopRuleMet(qint64 seconds) const
{
    if (m_byTask)
        return m_taskStopRule && m_taskStopRule(seconds);
    const RecordParameter* parameters = RecordParameter::instance();
    return parameters->timerEnable() && parameters->needStopRecord(seconds);
}

VideoRecCtlWdg* RecordingSession::controlBar() const
{
    return m_bar;
}

bool RecordingSession::holdsHotkeys() const
{
    return m_state == RecordingState::CountingDown || isPreviewing();
}

void RecordingSession::setState(RecordingState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void RecordingSession::giveUp(bool prepared)
{
    if (prepared)
        setState(RecordingState::Idle);
    // A start refused because a recording runs leaves that recording's task alone.
    if (m_state == RecordingState::Idle)
        m_byTask = false;
    StatusItem::current().setActionEnable(true);
}

void RecordingSession::start()
{
    if (!m_host)
        return;
    StatusItem::current().setActionEnable(false);
    m_host->updateSources();
    if (m_byTask && !m_host->canRecord()) {
        m_host->refuseWithoutSource();
        giveUp(false);
        return;
    }
    if (m_bar || m_state != RecordingState::Idle || isPreviewing() || !m_host->canRecord()) {
        Log(kTag, 1, "start record cancel, recording:%d, preview:%d, canrec:%d ", int(isRecording()),
            int(isPreviewing()), m_host->canRecord() ? 0 : 1);
        giveUp(false);
        return;
    }
    setState(RecordingState::Preparing);
    if (!startChecksPass(m_byTask)) {
        giveUp(true);
        return;
    }
    m_host->prepare();
    openControlBar();
}

bool RecordingSession::startChecksPass(bool byTask)
{
    if (!m_host->confirmStart(byTask))
        return false;
    Utils::removeTempRoot();
    return ScreenRecorder::instance()->checkTempfilePath(m_host->frameWindow());
}

void RecordingSession::openControlBar()
{
    // Owned here: deleted by releaseControlBar() or with the session.
    m_bar = new VideoRecCtlWdg(nullptr);
    m_bar->setMainWindowBase(m_host->frameWindow());
    connect(m_bar, &VideoRecCtlWdg::resized, this, &RecordingSession::placeControlBar);
    if (!m_bar->initRecord()) {
        startFailed();
        return;
    }
    if (RecordParameter::instance()->isCountDown() && !m_byTask) {
        beginCountdown();
        return;
    }
    // Other commands run during the wait: the bar may be gone by its end, or the recording stopped.
    Clock::singleShot(kStartDelayMs, this, [this, bar = m_bar] {
        if (!bar || bar != m_bar || m_state != RecordingState::Preparing) {
            Log(kTag, 1, "start record cancel: the control bar went during the wait");
            return;
        }
        begin();
    });
}

void RecordingSession::beginCountdown()
{
    Log("REC", 1, "Show count Picture");
    setState(RecordingState::CountingDown);
    m_countdown = new ShowPicture(this);
    connect(m_countdown, &ShowPicture::showPicEnd, this, &RecordingSession::countdownEnded);
    m_countdown->start();
}

void RecordingSession::countdownEnded()
{
    if (m_countdown)
        m_countdown->deleteLater();
    if (m_state == RecordingState::CountingDown)
        begin();
}

void RecordingSession::begin()
{
    StatusItem::current().setActionEnable(true);
    setState(RecordingState::Recording);
    m_host->hideForRecording();
    if (!m_bar)
        return;
    RecordParameter* parameters = RecordParameter::instance();
    if (recordsPicture(parameters))
        placeControlBar(Utils::DisplayRectToScreen(parameters->getUseDisplayIndex(), parameters->getVideoRect()));
    if (parameters->isHideFloat()) {
        // The tray item's icon tells that the recording runs.
        startBar();
        return;
    }
    m_bar->show();
    // The recording's first picture waits for the bar: on a busy machine the bar came up seconds
    // after the recording had begun, and the user did not see that it ran.
    WhenOnScreen(m_bar, kBarOnScreenTimeoutMs, [this, bar = m_bar](bool onScreen) {
        if (!onScreen)
            Log(kTag, 2, "the control bar is not on the screen after %d ms: the recording starts without it",
                kBarOnScreenTimeoutMs);
        if (bar == m_bar && m_state == RecordingState::Recording)
            startBar();
    });
}

void RecordingSession::startBar()
{
    m_bar->start();
    if (RecordParameter::instance()->isBeep())
        OSServiceUtils::beep();
}

void RecordingSession::startFailed()
{
    const bool byTask = m_byTask;
    StatusItem::current().setActionEnable(true);
    releaseControlBar();
    m_byTask = false;
    setState(RecordingState::Idle);
    m_host->undoPreparation();
    QWidget* frame = m_host->frameWindow();
    const int answer = RyMessageBox::information(frame, RyProductInfo::productName(),
        tr("Failed to start recording, (error code: 4001), you can click OK to give feedback on this issue."),
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok, QDialogButtonBox::Cancel);
    if (answer == QDialogButtonBox::Ok)
        FeedBackDialog::showFeedBack(frame);
    m_host->restoreAfterFailedStart(byTask);
}

void RecordingSession::releaseControlBar()
{
    if (m_bar)
        m_bar->deleteLater();
    m_bar = nullptr;
}

bool RecordingSession::stop()
{
    if (!m_bar || !isRecording())
        return false;
    // The countdown runs to its end first: the bar's Stop waits for the recording anyway.
    if (m_state != RecordingState::CountingDown)
        m_bar->onBtnStopClicked();
    return true;
}

void RecordingSession::placeControlBar(const QRect& recordedArea)
{
    if (!m_bar)
        return;
    RecordParameter* parameters = RecordParameter::instance();
    if (!parameters->isHideFloat())
        m_bar->show();
    DeviceManager* devices = DeviceManager::instance();
    const QRect display = devices->getFullScreenRect(parameters->getUseDisplayIndex());
    const QSize bar = m_bar->size();
    const QSize selected = devices->getSelectedDisplayRect().size();
    const QRect& rect = recordedArea;
    // clang-format off
    Log(kTag, 1, "rect leftTop(%d,%d),size: %d*%d  |  VideoRecCtl: %d*%d  |  SelectedDisplayRect: %d*%d | FullDisplayRect leftTop(%d,%d),size: %d*%d",
        rect.left(), rect.top(), rect.width(), rect.height(), bar.width(), bar.height(), selected.width(),
        selected.height(), display.left(), display.top(), display.width(), display.height());
    // clang-format on
    const QPoint topLeft = RegionRules::controlBarPosition(
        rect, display, bar, parameters->isAroundMouse() || parameters->isFollowMouse());
    m_bar->setGeometry(QRect(topLeft, bar));
    const QRect placed = m_bar->geometry();
    Log(kTag, 1, "the end barRect leftTop(%d,%d),size: %d*%d ", placed.left(), placed.top(), placed.width(),
        placed.height());
}

void RecordingSession::showRecording()
{
    releaseControlBar();
    ScreenRecorder* recorder = ScreenRecorder::instance();
    const QString path = recorder->getNoChangeTmpFilePath();
    Log(kTag, 1, "temp path: %s", qUtf8Printable(path));
    RecordParameter* parameters = RecordParameter::instance();
    const bool isVideo = recordsPicture(parameters) || parameters->isOnlyRecordCamera();
    Log(kTag, 1, "video enable: %d , Only Camrea: %d, window: %d", int(parameters->getVideoEnable()),
        int(parameters->isOnlyRecordCamera()), int(parameters->isWindowRecord()));
    // Read once: the stop road below switches a one-time length off.
    const bool unattended = parameters->timerEnable() || m_byTask;
    const bool saveAtOnce = QFileInfo(path).suffix() == QLatin1String("gif") || parameters->isAutoSave() || unattended;
    setState(RecordingState::Previewing);
    QWidget* frame = m_host ? m_host->frameWindow() : nullptr;
    if (m_host)
        m_host->setPanelCovered(true);

    // A recording that never reached its file has nothing to preview; the way back still runs.
    bool saved = false;
    if (isVideo && !QFileInfo(path).isFile()) {
        Log(kTag, 2, "no recording at %s", qUtf8Printable(path));
        RyMessageBox::warning(
            frame, RyProductInfo::productName(), tr("Nothing was recorded: the recording file could not be written."));
    } else {
        saved = runPreview(frame, path, isVideo, saveAtOnce, unattended);
    }
    if (m_host)
        m_host->setPanelCovered(false);
    emit SignalsTransfer::instance()->recordStop();
    setState(RecordingState::Idle);
    recorder->setNoChangeTmpFilePath(QString());
    // After the stop road, so that a window opened here does not hold back the completion action.
    if (saved && unattended)
        emit savedUnattended();
}

bool RecordingSession::runPreview(QWidget* parent, const QString& path, bool isVideo, bool saveAtOnce, bool unattended)
{
    if (!m_previewRunner) {
        Log(kTag, 2, "no preview for %s", qUtf8Printable(path));
        return false;
    }
    const bool saved = m_previewRunner(parent, path, isVideo, saveAtOnce);
    if (saved && !unattended)
        emit SignalsTransfer::instance()->showHistory();
    return saved;
}

void RecordingSession::finishRecording()
{
    releaseControlBar();
    scheduleCompletion(m_host ? m_host->frameWindow() : nullptr);
    if (m_host)
        m_host->restoreAfterRecording(m_byTask);
    OSServiceUtils::setDockHide(true);
    OSServiceUtils::setHideDesktopIcon(true);
}

void RecordingSession::scheduleCompletion(QWidget* parent)
{
    const QPointer<QWidget> owner(parent);
    if (m_byTask) {
        Clock::singleShot(kCompletionDelayMs, this, [this, owner] { emit completionDue(owner, RecStop_Nothing); });
        return;
    }
    RecordParameter* parameters = RecordParameter::instance();
    if (!parameters->timerEnable())
        return;
    Log(kTag, 1, "timerEnable:%d stopway:%d,repeat:%d", int(parameters->timerEnable()),
        int(parameters->timerStopEvent()), int(parameters->TimerRepeat()));
    if (!parameters->TimerRepeat())
        parameters->setTimerEnable(false);
    if (parameters->timerStopEvent() == RecStop_Nothing)
        return;
    Clock::singleShot(kCompletionDelayMs, this,
        [this, owner] { emit completionDue(owner, RecordParameter::instance()->timerStopEvent()); });
}

void RecordingSession::startTask(int what)
{
    if (m_byTask || isRecording() || isPreviewing()) {
        Log(kTag, 1, "Task start cancel, isTasking:%d, isRecording:%d, isPreview:%d", int(m_byTask), int(isRecording()),
            int(isPreviewing()));
        return;
    }
    if (!m_host || !m_host->enterTaskMode(what))
        return;
    m_byTask = true;
    // Each start road clears the task flag whenever it gives up.
    const bool webcam = what == kTaskRecordsWebcam;
    Clock::singleShot(kStartDelayMs, this, [this, webcam] { webcam ? startCameraTask() : start(); });
}

void RecordingSession::startCameraTask()
{
    // The recorder may have been closed meanwhile, and its start refuses (temporary folder, camera)
    // without a word: a task flag left set would stop the next recording by this task's rule and
    // follow it with this task's completion action.
    m_host->startCameraRecording();
    if (!isRecording()) {
        Log(kTag, 1, "camera task start failed: the webcam recorder did not start");
        m_byTask = false;
    }
}

void RecordingSession::endTask()
{
    m_byTask = false;
}

void RecordingSession::recordingStarted()
{
    if (m_state != RecordingState::Paused)
        setState(RecordingState::Recording);
}

bool RecordingSession::recordingStopping()
{
    if (!isRecording())
        return false;
    setState(RecordingState::Stopping);
    return true;
}

void RecordingSession::recordingPaused(bool paused)
{
    if (paused && m_state == RecordingState::Recording)
        setState(RecordingState::Paused);
    else if (!paused && m_state == RecordingState::Paused)
        setState(RecordingState::Recording);
}

void RecordingSession::barShown(bool shown)
{
    m_barHidden = !shown;
}

void RecordingSession::cameraFailed()
{
    m_byTask = false;
    setState(RecordingState::Idle);
}

void RecordingSession::showCameraRecording(const QString& moviePath, QWidget* frame, QWidget* recorder)
{
    const RecordParameter* parameters = RecordParameter::instance();
    const bool unattended = m_byTask || parameters->timerEnable();
    const bool saveAtOnce = parameters->isAutoSave() || unattended;
    setState(RecordingState::Previewing);
    const bool saved = runPreview(frame, moviePath, true, saveAtOnce, unattended);
    setState(RecordingState::Idle);
    scheduleCompletion(recorder);
    if (saved && unattended)
        emit savedUnattended();
}

void RecordingSession::cameraRecorderClosed()
{
    setState(RecordingState::Idle);
}

void RecordingSession::previewOpened()
{
    ++m_previewsOpen;
}

void RecordingSession::previewClosed()
{
    if (m_previewsOpen > 0)
        --m_previewsOpen;
}

void RecordingSession::barDestroyed()
{
    // Only a bar deleted from outside the session goes while its recording runs.
    if (!m_bar && isRecording()) {
        ScreenRecorder::instance()->stop();
        setState(RecordingState::Idle);
    }
}
