/*
 * Does the panel's part of starting and ending a recording, working directly on MainWindow's
 * members. updateSources() copies the source switches into the shared RecordParameter and
 * confirmStart() tests those values, so the copy has to come first. What prepare() hides,
 * undoPreparation() brings back. A scheduled recording enters through enterTaskMode(), which notes
 * the panel's mode for a video or sound task; the restore methods use that note to take the panel
 * back.
 */
#include "PanelRecordingHost.h"

#include "MainWindow.h"
#include "MainWindowBase.h"
#include "capture/CameraDlg.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/Utils.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "library/RecordHistoryTool.h"
#include "platform/framework/RyMessageBox.h"
#include "platform/framework/RyProductInfo.h"
#include "platform/framework/Settings.h"
#include "platform/framework/SettingsKeys.h"
#include "platform/logging/Log.h"
#include "platform/session/DesktopSession.h"
#include "preferences/DlgHotKeyMessage.h"
#include "recorder/DlgLockWindow.h"
#include "recorder/ProtectedPlayer.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRegion.h"
#include "recorder/WindowListManger.h"
#include "scheduler/TaskManage.h"
#include "ui_MainWindow.h"

#include <QPointer>

namespace {
const char* const kTag = "MainWindow";
} // namespace

PanelRecordingHost::PanelRecordingHost(MainWindow& panel)
    : m_panel(panel)
{
}

QWidget* PanelRecordingHost::frameWindow() const
{
    return m_panel.m_frame;
}

void PanelRecordingHost::updateSources()
{
    DeviceManager* devices = DeviceManager::instance();
    const bool task = TaskManage::instance()->m_bTaskRecording;
    // Handles a switch that is on. Without permission, a start by hand opens the guide and asks
    // again, so a grant given there keeps the switch on. A scheduled start opens no guide and does
    // not wait for an answer. In both cases the switch goes off if permission is still missing.
    const auto ensurePermission = [&](FfSwitchButton* source, Privacy_Setting kind, auto permission) {
        if (!source->isChecked())
            return;
        const Permission_Result asked = (devices->*permission)();
        if (asked == Permission_Authorized)
            return;
        if (!task) {
            DlgSetPermissions guide;
            guide.setMainWindow(m_panel.m_frame);
            guide.setshowGuide(kind, asked == Permission_NotDetermined);
            guide.exec();
        }
        if ((devices->*permission)() != Permission_Authorized)
            source->setBtnChecked(false);
    };
    ensurePermission(m_panel.m_ui->btnUseMic, Privacy_Microphone, &DeviceManager::isPermissionMicrophone);
    ensurePermission(m_panel.m_ui->btnUseCamera, Privacy_Camera, &DeviceManager::isPermissionCamera);

    // Read after the permission checks, which may have turned the microphone or camera switch off.
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setMicEnable(m_panel.m_ui->btnUseMic->isChecked());
    parameters->setVideoEnable(m_panel.m_ui->btnUseDisplay->isChecked());
    parameters->setCamerastream(m_panel.m_ui->btnUseCamera->isChecked());
    parameters->setSysAudioEnable(m_panel.m_ui->btnUseAudio->isChecked());
    ScreenRegion::instance()->hideRegionBox();
    const QRect stored = parameters->getVideoRect();
    if (m_panel.m_ui->editWidth->value() != stored.width() || m_panel.m_ui->editHeight->value() != stored.height())
        m_panel.setCustomRegionBox(m_panel.m_ui->editWidth->value(), m_panel.m_ui->editHeight->value(), false);
}

bool PanelRecordingHost::canRecord()
{
    return m_panel.onCheckCanRec();
}

// The order matters: windowsStillThere() can change the parameters that later lines read. The last
// line asks about an unsaved recording for a start by hand; when the user takes up that offer,
// checkUnSaveFile() is true and the new recording is not started.
bool PanelRecordingHost::confirmStart(bool byTask)
{
    RecordParameter* parameters = RecordParameter::instance();
    if (m_panel.m_chooseWhat == RecWhat_Window && desktopsession::ScreenThroughPortal()) {
        Log(kTag, 1, "start record cancel: window modes need an X11 session");
        RyMessageBox::warning(m_panel.m_frame, RyProductInfo::productName(), DlgLockWindow::windowModesNeedX11(),
            QDialogButtonBox::Ok, QDialogButtonBox::NoButton, QDialogButtonBox::Cancel);
        return false;
    }
    if (m_panel.m_chooseWhat == RecWhat_Window && !windowsStillThere())
        return false;
    const bool recordsPicture = parameters->getVideoEnable() || parameters->isWindowRecord();
    if (recordsPicture && ProtectedPlayer::isRunning()) {
        ProtectedPlayer::showWarning();
        return false;
    }
    // Losing system sound does not end the start by itself: it is turned off, and the start goes
    // on if onCheckCanRec() still passes.
    if (parameters->getSysAudioEnable() && !m_panel.checkAudioDriver()) {
        m_panel.m_ui->btnUseAudio->setBtnOnlyOff();
        m_panel.onSetSysAudioEnable(false);
        // System sound may have been the only source.
        if (!m_panel.onCheckCanRec()) {
            refuseWithoutSource();
            return false;
        }
    }
    if (!Settings::flag(SettingsKeys::kHotkeyRemind) && !byTask && !showHotkeyReminder()) {
        Log(kTag, 1, "start record cancel: the hotkey reminder was dismissed");
        return false;
    }
    // A recording kept after a failed save would go with the temporary folder: offer it first.
    return byTask || !m_panel.m_frame || !m_panel.m_frame->checkUnSaveFile();
}

bool PanelRecordingHost::windowsStillThere()
{
    RecordParameter* parameters = RecordParameter::instance();
    const bool single = parameters->getWindowModle() == WindowModle_Single;
    if (WindowListManger::instance()->chechWindowVisible(parameters->getWindowList(), single)) {
        if (single)
            m_panel.m_ui->btnUseCamera->setBtnChecked(false);
        return true;
    }
    // The stale selection is dropped before the question is asked, so Continue needs no further
    // work: video is already on and window recording off. Re-select opens the window choice and
    // returns false, which ends this start.
    parameters->setWindowList({});
    parameters->setVideoEnable(true);
    parameters->setWindowRecord(false);
    RyMessageBox box(m_panel.m_frame);
    Utils::setTopWindowLevel(&box, false);
    box.setMsgTitle(RyProductInfo::productName());
    box.setIcon(RyMessageBox::Warning);
    box.setLabelInfo(MainWindow::tr(
        "If there is no valid window to record, please click Re-select to choose a valid window. Click Continue, the recording will start with the default settings."));
    // Clearing the standard buttons leaves the two custom ones. They borrow standard codes:
    // Re-select answers Ok, Continue answers Cancel, and a result other than Ok counts as
    // Continue.
    box.setButtons(QDialogButtonBox::NoButton);
    box.addButton(MainWindow::tr("Re-select"), QDialogButtonBox::Ok);
    box.addButton(MainWindow::tr("Continue"), QDialogButtonBox::Cancel);
    box.setDefaultButton(QDialogButtonBox::Ok);
    if (box.exec() != QDialogButtonBox::Ok)
        return true;
    m_panel.onWindowSelect();
    return false;
}

void PanelRecordingHost::refuseWithoutSource()
{
    QString text;
    if (TaskManage::instance()->m_bTaskRecording) {
        text = m_panel.m_chooseWhat == RecWhat_Audio
            ? MainWindow::tr(
                "The microphone and speaker for the current audio recording are not enabled. It fails to start recording with Task Schedule. Please reconfigure!")
            : MainWindow::tr(
                "The current video recording settings are invalid. It fails to start recording with Task Schedule. Please reconfigure!");
    } else {
        Log(kTag, 1, "start record cancel: no source left without system sound");
        text = MainWindow::tr(
            "System sound cannot be recorded and no other source is on. Please turn on a source to record.");
    }
    RyMessageBox::warning(m_panel.m_frame, RyProductInfo::productName(), text, QDialogButtonBox::Ok,
        QDialogButtonBox::NoButton, QDialogButtonBox::Cancel);
}

// The previous reminder is deleted here and not after exec(), so the last one stays until the next
// call. Hotkeys are off and m_reminderOpen is set for as long as the dialog runs. The local
// QPointer turns null if the dialog is deleted elsewhere, and nothing here touches the dialog
// after exec() returns.
bool PanelRecordingHost::showHotkeyReminder()
{
    m_panel.m_reminderOpen = true;
    delete m_panel.m_hotkeyMessage;
    m_panel.m_hotkeyMessage = new DlgHotKeyMessage(m_panel.m_frame);
    m_panel.m_hotkeyMessage->setWindowTitle(RyProductInfo::productName());
    m_panel.m_hotkeyEnable = false;
    QPointer<DlgHotKeyMessage> reminder(m_panel.m_hotkeyMessage);
    reminder->showModal();
    const bool accepted = reminder->exec() == QDialog::Accepted;
    m_panel.m_hotkeyEnable = true;
    Log("REC", 1, "DlgHotkeyMessage has been exited");
    m_panel.m_reminderOpen = false;
    return accepted;
}

void PanelRecordingHost::prepare()
{
    ScreenRegion::instance()->hideRegionBox();
    RecordParameter* parameters = RecordParameter::instance();
    // Both helpers take false to hide and true to bring back, as undoPreparation() shows.
    if (parameters->isHideTaskbar())
        OSServiceUtils::setDockHide(false);
    if (parameters->isHideDesktop())
        OSServiceUtils::setHideDesktopIcon(false);
    m_panel.m_ui->actionOptions->setEnabled(false);
    hideForRecording();
}

// Brings the desktop items back without looking at the two options, so a change to them after
// prepare() makes no difference.
void PanelRecordingHost::undoPreparation()
{
    m_panel.m_ui->actionOptions->setEnabled(true);
    OSServiceUtils::setDockHide(true);
    OSServiceUtils::setHideDesktopIcon(true);
    if (m_panel.m_frame)
        m_panel.m_frame->show();
}

void PanelRecordingHost::hideForRecording()
{
    if (!m_panel.isLockWindowOpen())
        m_panel.storeFramePosAndHide();
}

void PanelRecordingHost::restoreAfterFailedStart(bool byTask)
{
    m_panel.onShowRegionBox();
    if (byTask)
        returnFromTask();
}

// The mode goes back before the frame and the region box are shown, so they appear for the panel's
// own mode and not the task's. While the window picker is open, neither is shown here.
void PanelRecordingHost::restoreAfterRecording(bool byTask)
{
    m_panel.m_ui->recordHistory->onCheckDurationState(true);
    if (byTask)
        returnFromTask();
    if (!m_panel.isLockWindowOpen()) {
        m_panel.m_ui->actionOptions->setEnabled(true);
        if (m_panel.m_frame)
            m_panel.m_frame->showNormal();
        m_panel.onShowRegionBox();
    }
}

void PanelRecordingHost::setPanelCovered(bool covered)
{
    m_panel.onChildeDlgShow(!covered);
}

// Switches the panel to the task's kind; false means the task must not start. The deadline is
// tested after the switch, so time spent changing modes counts. A camera task also fails when
// there is no recorder after onCameraRedord().
bool PanelRecordingHost::enterTaskMode(int what)
{
    TaskManage* tasks = TaskManage::instance();
    if (what == RecWhat_Camera) {
        m_panel.m_chooseWhat = RecWhat_Camera;
        m_panel.m_previousWhat = RecWhat_None;
        m_panel.m_ui->recordHistory->setChooseWhat(m_panel.m_chooseWhat);
        m_panel.hidePopupDialog();
        m_panel.onCameraRedord();
        if (tasks->isOutOfDate()) {
            Log(kTag, 1, "Task start out of date");
            return false;
        }
        if (!m_panel.cameraRecorder()) {
            Log(kTag, 1, "camera task start failed: camera state failed");
            return false;
        }
        return true;
    }
    // Checked before the mode: a kind that no task records must not start what the panel shows.
    if (what != RecWhat_Video && what != RecWhat_Audio) {
        Log(kTag, 1, "Task start failed: invalid record type");
        return false;
    }
    m_panel.hidePopupDialog();
    // Noted before the mode changes. With the panel on sound and a video task, this keeps
    // RecWhat_Audio, the mode becomes video, and returnFromTask() later sees the difference and
    // re-enters sound.
    m_modeBeforeTask = m_panel.m_chooseWhat;
    if (m_panel.m_chooseWhat != what) {
        m_panel.m_previousWhat = RecWhat_None;
        m_panel.enterRecordingMode(
            RecWhat(what), what == RecWhat_Video ? MainWindow::tr("Video Recorder") : MainWindow::tr("Audio Recorder"));
    }
    if (tasks->isOutOfDate()) {
        Log(kTag, 1, "Task start out of date");
        return false;
    }
    return true;
}

void PanelRecordingHost::startCameraRecording()
{
    if (CameraDlg* recorder = m_panel.cameraRecorder())
        recorder->on_btnRec_clicked();
}

// Does nothing when the panel is already in its earlier mode. RecWhat_None leads to the home page,
// and the history list is told the mode after onShowHome(), not before. Other modes are re-entered
// if recorderName() has a name for them.
void PanelRecordingHost::returnFromTask()
{
    if (m_modeBeforeTask == m_panel.m_chooseWhat)
        return;
    if (m_modeBeforeTask == RecWhat_None) {
        m_panel.onShowHome();
        m_panel.m_ui->recordHistory->setChooseWhat(m_panel.m_chooseWhat);
        return;
    }
    // The webcam recorder is a window of its own, which the task left alone.
    const QString name = m_panel.recorderName(m_modeBeforeTask);
    if (!name.isEmpty())
        m_panel.enterRecordingMode(RecWhat(m_modeBeforeTask), name);
}
