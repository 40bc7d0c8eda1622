/*
 * Drives the recorder's panel. A tile, the preset menu or a hotkey sets m_chooseWhat;
 * changeToAVContent turns that mode into visible controls, switch positions and recorder settings;
 * the switch slots check permissions, store what took effect and work out anew whether recording
 * is possible. Webcam, region box, window picker, screenshot and recording session are separate
 * objects that this class opens and puts away so that they do not get in each other's way. The
 * outer window, m_frame, is handed in later by setMainWindowBase, which is why the code tests it
 * for null.
 */
#include "MainWindow.h"

#include "CameraChoiceMenu.h"
#include "FfMenu.h"
#include "MainWindowBase.h"
#include "PageSlider.h"
#include "PanelRecordingHost.h"
#include "PersetMenu.h"
#include "RegionSizeControls.h"
#include "SnapshotTaker.h"
#include "SystemStatusBar.h"
#include "capture/CameraDlg.h"
#include "capture/CameraManager.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "foundation/widgets/CustomMenu.h"
#include "foundation/widgets/FfButtonGifBg.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "library/DlgVideoClip.h"
#include "library/RecordHistoryTool.h"
#include "platform/framework/RyComboboxViewItemDelegate.h"
#include "platform/framework/RyMessageBox.h"
#include "platform/framework/RyProductInfo.h"
#include "platform/framework/Settings.h"
#include "platform/framework/SettingsKeys.h"
#include "platform/logging/Log.h"
#include "preferences/DlgHotKeyMessage.h"
#include "preferences/ShortcutTool.h"
#include "recorder/AudioDriverManager.h"
#include "recorder/DlgLockWindow.h"
#include "recorder/RecordParameter.h"
#include "recorder/RecordingSession.h"
#include "recorder/RegionRules.h"
#include "recorder/ScreenRecorder.h"
#include "recorder/ScreenRegion.h"
#include "recorder/VideoRecCtlWdg.h"
#include "recorder/WindowListManger.h"
#include "scheduler/TaskManage.h"
#include "scheduler/TaskScheduleSwitch.h"
#include "ui_MainWindow.h"
#include "watermark/WatermarkMenuSwitch.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>

#include <initializer_list>
#include <utility>

namespace {
const char* const kTag = "MainWindow";
const char* const kSelected = "selected";
// While the webcam window takes a photo, the webcam switch waits this long and tries again.
const int kCameraSwitchRetryMs = 100;
// The webcam window stays open while a preview or the recordings dialog shows; closing retries.
const int kCameraCloseRetryMs = 1000;
// The wait between the preparation and the start without a countdown, and before a start that
// first changed the page: the panel settles and the region box leaves the screen.
const int kStartDelayMs = 500;
// The size of the webcam recorder on its own.
const QSize kCameraRecorderSize(1047, 745);

// Setting a style sheet makes Qt work out the widget's style again, which is how a changed
// property such as "selected" becomes visible. The sheet holds just a comment and so adds no rule.
void restyle(QWidget* widget)
{
    widget->setStyleSheet(QStringLiteral("/* */"));
}

// A mode entered before its display or system-sound switch was ever set offers the switch on, and
// the switch's slot then stores that; the recording settings read such an unset key as off.
bool offeredOn(const char* key)
{
    // A stored false stays false; only a key without a stored value becomes true.
    return Settings::stored(key).value_or(true).toBool();
}
} // namespace

// The order matters: the region, snapshot and camera helpers must exist before connectControls
// wires their signals, and the page slider before inited and goHome are connected to it.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui_MainWindow>())
{
    m_ui->setupUi(this);
    setMenuBar(m_ui->menuBar);
    ensurePolished();
    m_region = new RegionSizeControls(*m_ui, this);
    m_snapshots = std::make_unique<SnapshotTaker>();
    m_cameraChoice = std::make_unique<CameraChoiceMenu>(*m_ui);

    m_hotkeyMessage = new DlgHotKeyMessage();

    connectControls();
    connectHub();

    DeviceManager* devices = DeviceManager::instance();
    // Without a usable capture device the setting is cleared together with the switch, or
    // onCheckCanRec would count a microphone that cannot deliver sound.
    if (devices->getAudioCaptureDeviceCount() == 0 || devices->getdAudioCaptureDeviceStatus() != 0) {
        m_ui->btnUseMic->setEnabled(false);
        RecordParameter::instance()->setMicEnable(false);
    }
    enableRecordFrame();
    for (FfSwitchButton* source : sourceSwitches())
        source->setBtnOnlyOff();
    // eventFilter reacts to the widgets registered here, so a new tile needs an entry both in this
    // list and in the filter.
    for (QWidget* watched : std::initializer_list<QWidget*> { m_ui->frmChoseAudio, m_ui->frmChoseWindow,
             m_ui->frmChoseVideo, m_ui->frmChoseSnap, m_ui->frmChoseWebCam, m_ui->btnHome, m_ui->frameAVInfo })
        watched->installEventFilter(this);
    m_pages = std::make_unique<PageSlider>(*m_ui);
    connect(this, &MainWindow::inited, m_pages.get(), &PageSlider::toRecording);
    connect(this, &MainWindow::goHome, m_pages.get(), &PageSlider::toChooser);
    connectRecordingSession();
    connectStatusItem();
    Utils::setTopWindowLevel(m_ui->cmbDisplay->view(), false);
}

MainWindow::~MainWindow()
{
    // Not closeCamera(): that would show the frame window again while it is being destroyed.
    delete m_cameraDlg.data();
    // The camera menu and the page slider were built on *m_ui, so they go while the panel's
    // widgets still exist.
    m_cameraChoice.reset();
    // The session was given a raw pointer to m_recordingHost. That member is destroyed after this
    // body has run, so releasing the session here keeps the pointer valid for as long as the
    // session exists.
    RecordingSession::release();
    m_snapshots.reset();
    m_pages.reset();
    delete m_hotkeyMessage;
    DeviceManager::release();
    RecordParameter::release();
    WindowListManger::release();
    CameraManager::release();
    uninitScreencast();
    // After the engine: a late engine notice must still find the hub, not make a new one on its thread.
    SignalsTransfer::release();
}

void MainWindow::connectControls()
{
    connect(m_ui->frmGif, &FfButtonGifBg::clicked, this, &MainWindow::onBtnRecClicked);
    connect(m_ui->actionOptions, &QAction::triggered, this, &MainWindow::onShowOption);
    connect(m_region, &RegionSizeControls::recordRequested, this, &MainWindow::onBtnRecClicked);
    connect(m_region, &RegionSizeControls::displayDelegateChanged, this, &MainWindow::updateComboBox);
    // Hiding the box and then going through onShowRegionBox sets it up again according to the
    // current mode, instead of leaving it as it stood for the display used before.
    connect(m_region, &RegionSizeControls::displayApplied, this, [this] {
        hideRegionBoxForVideo();
        onShowRegionBox();
    });
    connect(m_snapshots.get(), &SnapshotTaker::finished, this, &MainWindow::releaseSnapshot);
    connect(m_cameraChoice.get(), &CameraChoiceMenu::cameraChosen, this, &MainWindow::onCameraMenu);
    connect(m_cameraChoice.get(), &CameraChoiceMenu::manageClicked, this, &MainWindow::onCamerManager);
    connect(m_ui->btnFull, &QToolButton::clicked, this, &MainWindow::onSetFullRegionBox);
    connect(m_ui->btnCustom, &QToolButton::clicked, this, &MainWindow::showCustomMenu);
    // valueChanged has several overloads in Qt 5, so the int one is named. Both boxes share one
    // slot, which tells them apart by sender().
    connect(m_ui->editWidth, qOverload<int>(&QSpinBox::valueChanged), this, &MainWindow::onSizeChange);
    connect(m_ui->editHeight, qOverload<int>(&QSpinBox::valueChanged), this, &MainWindow::onSizeChange);
}

void MainWindow::connectHub()
{
    // The queued connections below let the emitting call return before the slot runs.
    // onHotKeyPressed, for one, can lead to a modal dialog with an event loop of its own, which
    // would otherwise run inside the sender's call.
    SignalsTransfer* hub = SignalsTransfer::instance();
    connect(hub, &SignalsTransfer::toHideMainWindow, this, &MainWindow::onHideMainWindow, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::toSetVideoEnable, this, [this](bool en) { m_ui->btnUseDisplay->setBtnChecked(en); });
    connect(m_ui->btnUseDisplay, &FfSwitchButton::clicked, this, &MainWindow::onSetVideoEnable);
    connect(m_ui->btnUseAudio, &FfSwitchButton::clicked, this, &MainWindow::onSetSysAudioEnable);
    connect(m_ui->btnUseMic, &FfSwitchButton::clicked, this, &MainWindow::onSetMicEnable);
    connect(m_ui->btnUseCamera, &FfSwitchButton::clicked, this, &MainWindow::onSetCameraEnable);
    connect(hub, &SignalsTransfer::recordStop, this, &MainWindow::onRecordStop);
    connect(hub, &SignalsTransfer::dealRecordStopUI, this, &MainWindow::onDealRecordStopUI, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::endSelectRegion, this, &MainWindow::onEndSelectRegion, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::toShowWindowAndRegion, this, &MainWindow::onShowWindowAndRegion);
    connect(hub, &SignalsTransfer::dockIconClicked, this, &MainWindow::showWindow);
    connect(m_ui->btnLockOn, &QToolButton::clicked, this, &MainWindow::onBtnLockClicked);
    connect(m_ui->btnLockOff, &QToolButton::clicked, this, &MainWindow::onBtnLockClicked);
    connect(m_ui->btnSnapshot, &QToolButton::clicked, this, &MainWindow::onBtnSnapshot);
    connect(m_ui->btnTakePhoto, &QPushButton::clicked, this, &MainWindow::onbtnTakePhotoClicked);
    connect(m_ui->btnSelectWind, &QPushButton::clicked, this, &MainWindow::onWindowSelect);
    connect(
        TaskManage::instance(), &TaskManage::sigStartRecord, this, &MainWindow::onTaskStartRec, Qt::QueuedConnection);
    connect(m_ui->recordHistory, &RecordHistoryTool::sigShowChildeDlg, this, &MainWindow::onChildeDlgShow);
    connect(m_ui->shortcutTool, &ShortcutTool::sigShowOptionDlg, this, &MainWindow::onOptionDlgShow);
    connect(m_ui->shortcutTool, &ShortcutTool::sigHideOptionDlg, this, &MainWindow::onOptionDlgHide);

    initPersetList();
    // The button outlives the panel inside the frame, so the panel is the context.
    connect(m_ui->btnPresetMenu, &QToolButton::clicked, this, [this] {
        // The button's text doubles as the key of the current preset, so the popup opens with that
        // entry checked. A text that matches no entry leaves the checks as they are.
        if (QAbstractButton* preset = PersetMenu::instance()->getButtonByName(m_ui->btnPresetMenu->text()))
            preset->setChecked(true);
        m_ui->btnPresetMenu->showMenu();
    });

    // A camera error takes the same road as a click on the switch, so the webcam window, the
    // settings and the labels stay in step.
    connect(hub, &SignalsTransfer::cameraErrorOccurred, this, &MainWindow::onSetCameraEnable);
    connect(hub, &SignalsTransfer::cameraDeviceChange, this, &MainWindow::onCameraChange);
    connect(hub, &SignalsTransfer::displayChange, this, &MainWindow::onDisplayChange);
    connect(m_ui->btnCamera, &QToolButton::clicked, m_ui->btnCamera, &QToolButton::showMenu);
    // This connection names its signal and slot as text, which picks the int overload. After a
    // rename of onDisplayIndexChange it would still compile and fail only at run time.
    connect(m_ui->cmbDisplay, SIGNAL(currentIndexChanged(int)), this, SLOT(onDisplayIndexChange(int)));
    connect(hub, &SignalsTransfer::hotKeyPressed, this, &MainWindow::onHotKeyPressed, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::hotKeyEnable, this, &MainWindow::onHotKeyEnable, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::RREndDrag, this, &MainWindow::moveVideoCtlBar, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::cameraDlgClose, this, &MainWindow::closeCamera);
    connect(hub, &SignalsTransfer::uninstallAudioDeiver, this, [this] { m_ui->btnUseAudio->setBtnChecked(false); });
}

void MainWindow::connectStatusItem()
{
    // The status item shares slots with the hotkeys but calls them directly, so the m_hotkeyEnable
    // test in onHotKeyPressed does not hold back a command from the menu.
    SystemStatusBar* statusItem = SystemStatusBar::instance();
    connect(statusItem, &SystemStatusBar::sigSnap, this, &MainWindow::onHotkeySnap);
    connect(statusItem, &SystemStatusBar::sigStartOrStop, this, &MainWindow::onHotkeyStartOrStop);
    connect(statusItem, &SystemStatusBar::sigPauseOrResume, this, &MainWindow::onHotkeyPauseOrResume);
    connect(statusItem, &SystemStatusBar::sigSetting, this, &MainWindow::onShowOption);
    connect(statusItem, &SystemStatusBar::sigHide, this, &MainWindow::onHotkeyRecbar);
    connect(statusItem, &SystemStatusBar::sigShowRecBar, this, [this] {
        if (controlBar() && controlBar()->isHidden())
            controlBar()->show();
    });
    connect(statusItem, &SystemStatusBar::sigHome, this, &MainWindow::onShowHome);
}

void MainWindow::setMainWindowBase(MainWindowBase* frame)
{
    // A null frame is ignored and an earlier one stays. The two switches are made for the history
    // tool, which takes over their ownership.
    if (!frame)
        return;
    m_frame = frame;
    m_ui->recordHistory->setTaskSwitch(std::make_unique<TaskScheduleSwitch>());
    m_ui->recordHistory->setWatermarkSwitch(std::make_unique<WatermarkMenuSwitch>());
    m_ui->recordHistory->setMainWindowBase(frame);
}

std::array<FfSwitchButton*, 4> MainWindow::sourceSwitches() const
{
    return { m_ui->btnUseAudio, m_ui->btnUseCamera, m_ui->btnUseDisplay, m_ui->btnUseMic };
}

QAction* MainWindow::preferenceAction() const
{
    return m_ui->actionOptions;
}

void MainWindow::initCore()
{
    // When the engine does not start, the rest is skipped: no display is selected and the device
    // lists are not filled from here.
    if (!initScreencast())
        return;
    Utils::setLineColor();
    DeviceManager::instance()->setUseDisplay(RecordParameter::instance()->getUseDisplayIndex());
    m_region->fitToDisplay();
    initDeviceList();
    if (DeviceManager::instance()->getAudioCaptureDeviceCount() == 0)
        m_ui->frameMicrophone->setEnabled(false);
}

void MainWindow::initDeviceList()
{
    onCameraChange();
    onDisplayChange();
}

void MainWindow::setEditRect(int width, int height)
{
    m_region->setSizeInputs(QSize(width, height));
}

// ---- Page sliding -----------------------------------------------------------------------------

void MainWindow::onSaveFramePos()
{
    m_pages->savePositions();
}

void MainWindow::onLoadFramePos()
{
    m_pages->restorePositions();
    for (FfSwitchButton* source : sourceSwitches())
        source->onSkinChange();
}

void MainWindow::updateComboBox()
{
    // There may be no delegate yet. displayDelegateChanged leads here again, so colours that were
    // set earlier still reach a delegate made later.
    if (RyComboboxViewItemDelegate* delegate = m_region->displayDelegate())
        delegate->setColors(m_colorHover, m_colorNormal, m_colorBacHover, m_colorBacNormal);
}

// The empty override keeps the event from the base class and does nothing with it; closing this
// widget triggers no action here.
void MainWindow::closeEvent(QCloseEvent*) { }

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // retranslateUi may overwrite the text of the preset button, so the name of the current mode
    // is put back last. The preset entries are translated in between, which keeps them and the
    // button in the same language for the lookup by name.
    m_ui->retranslateUi(this);
    PersetMenu::instance()->changeLanguage();
    transBtnPresetMenuName();
}

// ---- Modes and the chooser tiles --------------------------------------------------------------

void MainWindow::setTileSelected(QWidget* tile, bool selected, bool labelsToo)
{
    // With labelsToo the labels directly inside the tile are marked as well; deeper ones are not.
    // On release both flags are false, which clears tile and labels alike, whichever way the press
    // had marked them.
    tile->setProperty(kSelected, selected);
    restyle(tile);
    for (QLabel* label : tile->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        label->setProperty(kSelected, labelsToo && selected);
        restyle(label);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A press marks a tile; the release clears the mark and starts what the tile stands for. The
    // text tiles mark their labels too, the webcam and snapshot tiles just themselves. None of the
    // branches swallows the event: the base class gives the answer at the end, so the widgets
    // still get their own mouse handling.
    const QEvent::Type type = event->type();
    QWidget* const textTiles[] = { m_ui->frmChoseVideo, m_ui->frmChoseWindow, m_ui->frmChoseAudio };
    const bool textTile = std::find(std::begin(textTiles), std::end(textTiles), watched) != std::end(textTiles);
    const bool toolTile = watched == m_ui->frmChoseWebCam || watched == m_ui->frmChoseSnap;

    if (type == QEvent::MouseButtonPress) {
        if (textTile || toolTile) {
            setTileSelected(static_cast<QWidget*>(watched), true, textTile);
        } else if (watched == m_ui->frameAVInfo && (m_ui->editWidth->hasFocus() || m_ui->editHeight->hasFocus())) {
            // A click beside the size inputs takes the focus from them, which ends the typing
            // there.
            m_ui->editWidth->clearFocus();
            m_ui->editHeight->clearFocus();
        }
    } else if (type == QEvent::MouseButtonRelease) {
        if (textTile || toolTile) {
            setTileSelected(static_cast<QWidget*>(watched), false, false);
            // From the chooser there is no mode to return to. closeCamera goes back to
            // m_previousWhat when the webcam recorder closes, and an old value here would bring up
            // a mode the user had already left.
            m_previousWhat = RecWhat_None;
        }
        if (watched == m_ui->frmChoseVideo) {
            enterRecordingMode(RecWhat_Video, tr("Video Recorder"));
        } else if (watched == m_ui->frmChoseAudio) {
            enterRecordingMode(RecWhat_Audio, tr("Audio Recorder"));
        } else if (watched == m_ui->frmChoseWindow) {
            enterRecordingMode(RecWhat_Window, tr("Window Recorder"));
        } else if (watched == m_ui->frmChoseSnap) {
            // A screenshot is no recording mode, so none is left chosen; onCheckCanRec answers
            // false for it.
            m_chooseWhat = RecWhat_None;
            onBtnSnapshot();
        } else if (watched == m_ui->frmChoseWebCam) {
            // The webcam has a window of its own, so this branch does not pass through
            // enterRecordingMode and the panel does not slide to the recording page.
            m_chooseWhat = RecWhat_Camera;
            onCameraRedord();
        } else if (watched == m_ui->btnHome || watched == m_ui->frameAVInfo) {
            if (watched == m_ui->btnHome)
                onShowHome();
            m_ui->recordHistory->setChooseWhat(m_chooseWhat);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::enterRecordingMode(RecWhat mode, const QString& name)
{
    // The mode is set before anything else because changeToAVContent and onCheckCanRec read it.
    // The frame's position is saved before inited sets the page slider going. The history tool
    // hears of the mode last, by which time changeToAVContent may have changed m_chooseWhat again,
    // for instance through closeCamera.
    m_chooseWhat = mode;
    if (QAbstractButton* preset = PersetMenu::instance()->getButtonByName(name))
        preset->setChecked(true);
    m_ui->btnPresetMenu->setText(name);
    if (m_frame)
        m_frame->saveWindowPos();
    emit inited();
    SystemStatusBar::instance()->setHomeEnable(true);
    changeToAVContent();
    m_ui->recordHistory->setChooseWhat(m_chooseWhat);
}

void MainWindow::changeToAVContent()
{
    // Brings settings, visible controls and switches in line with m_chooseWhat. The webcam leaves
    // early, as onCameraRedord does its own setup; audio hides what belongs to the picture; video
    // and window share one setup and part in the last step, where window mode goes on to the
    // picker.
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setWindowRecord(false);
    if (m_chooseWhat == RecWhat_Camera) {
        onCameraRedord();
        return;
    }
    if (m_chooseWhat == RecWhat_Audio) {
        // Has to be asked before setBtnOnlyOff below changes the switch, or the box would stay on
        // the screen in audio mode.
        if (m_ui->btnUseDisplay->isChecked())
            ScreenRegion::instance()->hideRegionBox();
        closeCamera();
        parameters->chooseVideoContent(false);
        parameters->setAudioOnly(true);
        m_ui->frameAudioImage->show();
        m_ui->frameVideo->hide();
        m_ui->frameCamera->hide();
        m_ui->btnAroundMouse->hide();
        m_ui->btnUseCamera->setBtnOnlyOff();
        m_ui->btnUseDisplay->setBtnOnlyOff();
        // Audio and video modes store their microphone and system sound switches under separate
        // keys, so a choice made in one mode does not carry over to the other.
        m_ui->btnUseMic->setBtnChecked(Settings::flag(SettingsKeys::kAudioMicEnable));
        // This may open the driver dialog. The video branch below asks DeviceManager directly
        // instead, so entering that mode without the driver just leaves the switch off.
        if (!checkAudioDriver()) {
            m_ui->btnUseAudio->setBtnChecked(false);
            return;
        }
        m_ui->btnUseAudio->setBtnChecked(offeredOn(SettingsKeys::kAudioSystemSoundEnable));
        return;
    }
    parameters->chooseVideoContent(true);
    parameters->setAudioOnly(false);
    parameters->setOnlyRecordCamera(false);
    m_ui->frameAudioImage->hide();
    m_ui->frameVideo->show();
    m_ui->frameCamera->show();
    m_ui->btnAroundMouse->show();
    m_ui->btnUseCamera->setBtnChecked(Settings::flag(SettingsKeys::kCameraEnable));
    m_ui->btnUseMic->setBtnChecked(Settings::flag(SettingsKeys::kVideoMicEnable));
    const bool audioDriver = DeviceManager::instance()->checkVirtualAudioDriver();
    // Both conditions must hold: with the driver present and the key never stored the switch goes
    // on; without the driver it stays off, whatever is stored.
    m_ui->btnUseAudio->setBtnChecked(audioDriver && offeredOn(SettingsKeys::kVideoSystemSoundEnable));
    if (m_chooseWhat == RecWhat_Window) {
        // The panel first shows the window choice held in the settings; the picker opened below
        // changes it only when it is accepted, through onWindowSelectClose.
        initWindowState();
        m_ui->btnUseDisplay->setBtnChecked(true);
        onWindowSelect();
    } else {
        setVideoBtnState(BtnWinState_Region, QString());
        m_ui->btnUseDisplay->setBtnChecked(offeredOn(SettingsKeys::kVideoEnable));
    }
}

QString MainWindow::recorderName(int what)
{
    // An empty name marks a mode without a recording page, such as the webcam or none.
    // transBtnPresetMenuName then leaves the button's text alone.
    switch (what) {
    case RecWhat_Video:
        return tr("Video Recorder");
    case RecWhat_Audio:
        return tr("Audio Recorder");
    case RecWhat_Window:
        return tr("Window Recorder");
    default:
        return QString();
    }
}

void MainWindow::transBtnPresetMenuName()
{
    const QString name = recorderName(m_chooseWhat);
    if (!name.isEmpty())
        m_ui->btnPresetMenu->setText(name);
}

void MainWindow::initWindowState()
{
    switch (RecordParameter::instance()->getWindowModle()) {
    case WindowModle_Multiple:
        setVideoBtnState(BtnWinState_WindowList, tr("Multiple Windows"));
        break;
    case WindowModle_Single: {
        // The name of a single window is known only to the picker, so it can be read just while
        // m_lockWindow is set. onWindowSelectClose therefore calls this method before it gives the
        // picker up; without a picker the general name is shown.
        const QString name = m_lockWindow ? m_lockWindow->getWindowName() : QString();
        setVideoBtnState(BtnWinState_OneWindow, name.isEmpty() ? tr("Window Recorder") : name);
        break;
    }
    default:
        setVideoBtnState(BtnWinState_WindowList, tr("Exclude Windows"));
        break;
    }
}

void MainWindow::setVideoBtnState(BtnWinState state, const QString& text)
{
    // The lock belongs to the region state alone, the name of the window to the single window
    // alone, and the select button to both window states. Visibility is settled for the three
    // states together; the switch below then adds the texts and the region box.
    const bool oneWindow = state == BtnWinState_OneWindow;
    const bool region = state == BtnWinState_Region;
    m_ui->frmBtnVideoBg->setVisible(!oneWindow);
    m_ui->frmBtnUseDisplay->setVisible(!oneWindow);
    m_ui->frmBtnLock->setVisible(region);
    m_ui->btnUseDisplay->setVisible(region || oneWindow);
    m_ui->frmBtnSelectWind->setVisible(!region);
    m_ui->frmlblWinRec->setVisible(oneWindow);
    m_ui->frmlblWinRec_2->setVisible(oneWindow);

    switch (state) {
    case BtnWinState_WindowList:
        m_ui->btnAroundMouse->setEnabled(true);
        m_ui->btnSelectWind->setText(text);
        onShowRegionBox();
        break;
    case BtnWinState_OneWindow: {
        m_ui->btnAroundMouse->setEnabled(false);
        m_ui->btnSelectWind->setText(tr("Single Window"));
        const QFontMetrics metrics(font());
        // A limit of 0 or less turns eliding off. With a limit of 200, a name 200 pixels wide is
        // shown whole and one of 201 is cut to fit.
        const bool tooWide = m_elideWindowRecord > 0 && metrics.horizontalAdvance(text) > m_elideWindowRecord;
        m_ui->lblWindowRecord->setText(tooWide ? metrics.elidedText(text, Qt::ElideRight, m_elideWindowRecord) : text);
        // regionShown leaves the single window out as well; the box has no meaning while one
        // window is the source.
        hideRegionBoxForVideo();
        break;
    }
    case BtnWinState_Region:
        m_ui->btnAroundMouse->setEnabled(true);
        break;
    }
    enableRecordFrame();
}

// ---- Source switches --------------------------------------------------------------------------

void MainWindow::onSetVideoEnable(bool en)
{
    // Switching the display on brings back the last region and shows its box. Switching it off
    // takes the box away, and the webcam with it. The size inputs, the lock and the webcam switch
    // follow the display switch in either case.
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setVideoEnable(en);
    for (QWidget* control : std::initializer_list<QWidget*> { m_ui->btnFull, m_ui->btnCustom, m_ui->btnLockOn,
             m_ui->btnLockOff, m_ui->editWidth, m_ui->editHeight, m_ui->btnUseCamera })
        control->setEnabled(en);
    enableRecordFrame();
    if (en) {
        parameters->setOnlyRecordCamera(false);
        parameters->setAudioOnly(false);
        const QSize display = m_region->displaySize();
        const QRect stored = Settings::value(SettingsKeys::kVideoRect).toRect();
        // One computed region feeds the size inputs, the box on the screen and the recorder
        // setting, so the three cannot differ after the stored rectangle has been matched to the
        // present display.
        const QRect region = RegionRules::restoredRegion(stored, display, qApp->devicePixelRatio());
        m_region->setSizeInputs(region.size());
        ScreenRegion::instance()->showRegionBox(region);
        parameters->setVideoRect(region);
        Log(kTag, 1, "onSetVideoEnable");
        // Sizes alone are compared: a region as large as the display counts as full, wherever it
        // lies.
        m_region->setFullChecked(region.size() == display);
        checkAccessibily();
        m_ui->btnAroundMouse->setEnabled(true);
        return;
    }
    ScreenRegion::instance()->hideRegionBox();
    // The webcam switch was disabled above, so the user could no longer turn an active overlay off
    // by it; that is done here.
    if (m_cameraOn)
        m_ui->btnUseCamera->setBtnChecked(false);
    checkAccessibily();
    m_ui->btnAroundMouse->setEnabled(false);
}

void MainWindow::onSetSysAudioEnable(bool en)
{
    // state follows what took effect, not what was asked. If the driver is still missing after
    // checkAudioDriver, en = true ends as state = false, and the setting and the labels take that
    // value.
    bool state = en;
    if (en && !checkAudioDriver()) {
        m_ui->btnUseAudio->setBtnOnlyOff();
        state = false;
    }
    RecordParameter::instance()->setSysAudioEnable(state);
    m_ui->lblAudio->setVisible(state);
    m_ui->lblAudioNotUse->setVisible(!state);
    m_ui->lblAudioName->setEnabled(state);
    enableRecordFrame();
}

void MainWindow::onSetMicEnable(bool en)
{
    DeviceManager* devices = DeviceManager::instance();
    bool state = en;
    if (en) {
        const Permission_Result asked = devices->isPermissionMicrophone();
        if (asked != Permission_Authorized) {
            showPermissionsTips(Privacy_Microphone, asked);
            // Asked a second time because the user may have granted the permission while the guide
            // was open; the answer in asked is out of date by then.
            if (devices->isPermissionMicrophone() != Permission_Authorized) {
                m_ui->btnUseMic->setBtnOnlyOff();
                state = false;
            }
        }
        // Permission alone is not enough: a device status other than 0 turns the switch back off
        // as well.
        if (devices->getdAudioCaptureDeviceStatus() != 0) {
            m_ui->btnUseMic->setBtnOnlyOff();
            state = false;
        }
    }
    RecordParameter::instance()->setMicEnable(state);
    m_ui->lblMicName->setEnabled(state);
    m_ui->lblMicorphone->setVisible(state);
    m_ui->lblMicorphoneNotUsed->setVisible(!state);
    enableRecordFrame();
}

void MainWindow::onSetCameraEnable(bool en)
{
    if (m_cameraDlg && m_cameraDlg->isSanping()) {
        // The retry carries the wanted position along and enters this method again, so it repeats
        // until the photo is done and nothing is changed before that.
        Clock::singleShot(kCameraSwitchRetryMs, this, [this, en] { onSetCameraEnable(en); });
        return;
    }
    RecordParameter* parameters = RecordParameter::instance();
    // Set ahead of the permission check and taken back below when the permission is missing, so a
    // refusal does not leave the camera stream counted as a source.
    parameters->setCamerastream(en);
    bool state = false;
    if (en) {
        DeviceManager* devices = DeviceManager::instance();
        const Permission_Result asked = devices->isPermissionCamera();
        if (asked != Permission_Authorized)
            showPermissionsTips(Privacy_Camera, asked);
        if (devices->isPermissionCamera() != Permission_Authorized) {
            m_ui->btnUseCamera->setBtnOnlyOff();
            parameters->setCamerastream(false);
        } else {
            // Remembers that the overlay is wanted even while its window is closed. onWindowSelect
            // closes the window for the picker, and onWindowSelectClose opens it again if this is
            // still set.
            m_cameraOn = true;
            openCamera();
            state = true;
        }
    } else {
        m_cameraOn = false;
        closeCamera();
    }
    m_ui->LblCamera->setEnabled(state);
    m_ui->btnCamera->setEnabled(state);
    m_ui->btnTakePhoto->setEnabled(state);
    enableRecordFrame();
}

void MainWindow::checkAccessibily()
{
    // X11 grants the pointer events at once, so the frame only leaves the screen for a real guide.
    if (m_accessibilityGuideShown || DeviceManager::instance()->isPermissionMouseEvent() == Permission_Authorized)
        return;
    // Set before exec(), whose event loop can deliver another switch change; a second call then
    // returns at the test above instead of opening a second guide.
    m_accessibilityGuideShown = true;
    if (m_frame)
        m_frame->hide();
    {
        // The inner scope destroys the guide before the frame comes back.
        DlgSetPermissions guide;
        guide.setMainWindow(m_frame);
        guide.setshowGuide(Privacy_Accessibility, true);
        guide.exec();
    }
    if (m_frame)
        m_frame->show();
}

void MainWindow::showPermissionsTips(Privacy_Setting kind, Permission_Result result)
{
    // Clears the screen for the guide and then blocks until it closes. It returns no answer, so
    // callers have to query the permission again afterwards.
    ScreenRegion::instance()->hideRegionBox();
    if (!isLockWindowOpen())
        storeFramePosAndHide();
    DlgSetPermissions guide;
    guide.setMainWindow(m_frame);
    // The last argument tells a permission not yet decided (true) from one already answered in
    // another way (false).
    guide.setshowGuide(kind, result == Permission_NotDetermined);
    if (m_frame)
        connect(&guide, &QDialog::rejected, m_frame, &QWidget::show);
    guide.exec();
}

bool MainWindow::regionShown() const
{
    // True in video mode with the display switch on, and in window mode unless a single window is
    // recorded. With audio, webcam or no mode the result is false, whatever the switch says.
    const bool display = m_ui->btnUseDisplay->isChecked();
    return (display && m_chooseWhat == RecWhat_Video)
        || (m_chooseWhat == RecWhat_Window && RecordParameter::instance()->getWindowModle() != WindowModle_Single);
}

void MainWindow::hideRegionBoxForVideo()
{
    if (m_ui->btnUseDisplay->isChecked() || m_chooseWhat == RecWhat_Window)
        ScreenRegion::instance()->hideRegionBox();
}

void MainWindow::onHideRegionBox()
{
    hideRegionBoxForVideo();
}

void MainWindow::onShowRegionBox()
{
    const bool display = m_ui->btnUseDisplay->isChecked();
    Log(kTag, 1, "choose %d, video %d, window%d, dlg%p", m_chooseWhat, int(display),
        RecordParameter::instance()->getWindowModle(), static_cast<void*>(m_lockWindow));
    const bool cameraStream = RecordParameter::instance()->getCamerastream();
    // In video mode the box returns at the stored rectangle, together with the webcam overlay if
    // its stream is on. In window mode it is one or the other: the box while the picker is open,
    // else the overlay. openCamera keeps a window that exists already, so repeated calls open no
    // second one.
    if (m_chooseWhat == RecWhat_Video && display) {
        ScreenRegion::instance()->showRegionBox(RecordParameter::instance()->getVideoRect());
        if (cameraStream)
            openCamera();
    } else if (m_chooseWhat == RecWhat_Window) {
        if (isLockWindowOpen())
            ScreenRegion::instance()->showRegionBox();
        else if (cameraStream)
            openCamera();
    }
}

void MainWindow::onChildeDlgShow(bool b)
{
    // While a screenshot is open the windows stay as they are; releaseSnapshot brings them back
    // itself.
    if (m_snapshots->isOpen())
        return;
    const bool region = regionShown();
    // The overlay is hidden and shown along with the panel. A webcam window that is itself the
    // recorder is left alone.
    const bool overlay = m_cameraDlg && !RecordParameter::instance()->isOnlyRecordCamera();
    // true means the child dialog is done and the windows return; false clears the screen for it.
    // Both directions use the same conditions, so what was hidden comes back as long as mode and
    // switches have not changed in between.
    if (b) {
        if (m_frame)
            m_frame->show();
        if (region)
            ScreenRegion::instance()->showRegionBox(RecordParameter::instance()->getVideoRect());
        if (overlay)
            m_cameraDlg->show();
        return;
    }
    if (region)
        ScreenRegion::instance()->hideRegionBox();
    if (m_frame)
        m_frame->hide();
    if (overlay)
        m_cameraDlg->hide();
}

void MainWindow::onOptionDlgShow(int set)
{
    onChildeDlgShow(false);
    delete m_hotkeyMessage;
    m_hotkeyMessage = nullptr;
    // With this off, a hotkey pressed while the options are open starts no command;
    // onOptionDlgHide turns it on again and, finding no hotkey message window, makes a new one.
    m_hotkeyEnable = false;
    m_ui->shortcutTool->showOptionDlg(SETTINGPAGE(set));
}

void MainWindow::onOptionDlgHide()
{
    m_hotkeyEnable = true;
    onChildeDlgShow(true);
    if (!m_hotkeyMessage)
        m_hotkeyMessage = new DlgHotKeyMessage(m_frame);
}

void MainWindow::hidePopupDialog()
{
    if (RyDialogBase::getPopupDialogCount() >= 1) {
        // For a QDialog running in exec(), hide() also ends its event loop, so the code that
        // opened it goes on.
        for (RyDialogBase* dialog : RyDialogBase::getAllExecDialogs())
            dialog->hide();
    }
    m_ui->shortcutTool->hideOptionDlg();
    if (m_lockWindow) {
        // The member is cleared before reject() is called, so code reached from there finds no
        // picker and does not try to drop it a second time.
        DlgLockWindow* picker = std::exchange(m_lockWindow, nullptr);
        // Its queued finished would show the frame window over what the command starts: it is
        // not heard, and what the picker took is given back here.
        picker->disconnect(this);
        picker->reject();
        picker->deleteLater();
        m_ui->actionOptions->setEnabled(true);
        SystemStatusBar::instance()->setActionEnable(true);
    }
}

bool MainWindow::onCheckCanRec()
{
    RecordParameter* parameters = RecordParameter::instance();
    bool canRecord = false;
    // Window mode can be started whatever the switches say. Audio needs the microphone or system
    // sound; video needs at least one of display, microphone, system sound and webcam, so with
    // just the microphone on it may still start. Other modes give false. The answer also goes to
    // the status item, so the call is more than a query.
    switch (m_chooseWhat) {
    case RecWhat_Window:
        canRecord = true;
        break;
    case RecWhat_Audio:
        canRecord = parameters->getMicEnable() || parameters->getSysAudioEnable();
        break;
    case RecWhat_Video:
        canRecord = parameters->getVideoEnable() || parameters->getMicEnable() || parameters->getSysAudioEnable()
            || parameters->getCamerastream();
        break;
    default:
        break;
    }
    SystemStatusBar::instance()->setCanRec(canRecord);
    return canRecord;
}

bool MainWindow::checkAudioDriver()
{
    DeviceManager* devices = DeviceManager::instance();
    if (devices->checkVirtualAudioDriver())
        return true;
    {
        AudioDriverManager manager(this, 0);
        if (m_frame) {
            // The rectangle has its corner at the origin and the dialog's size; moving its centre
            // yields the corner wanted. With the frame centred at (500, 400) and a dialog of 300
            // by 200, the corner lands at (351, 301).
            QRect box(QPoint(), manager.size());
            box.moveCenter(m_frame->geometry().center());
            manager.move(box.topLeft());
        }
        manager.exec();
    }
    // How the dialog was closed does not matter; the driver is looked for again and that answer
    // counts.
    return devices->checkVirtualAudioDriver();
}

void MainWindow::enableRecordFrame()
{
    // The source slots and setVideoBtnState call this after storing their change, so the record
    // area and the status item rest on the same answer.
    m_ui->frameRecord->setEnabled(onCheckCanRec());
}

// ---- Region, sizes and displays ---------------------------------------------------------------

void MainWindow::storeFramePosAndHide()
{
    if (!m_frame)
        return;
    m_frame->saveWindowPos();
    m_frame->hide();
}

void MainWindow::showCustomMenu()
{
    m_region->showCustomMenu();
}

void MainWindow::showCustomSizeMenu()
{
    m_region->showCustomSizeMenu();
}

void MainWindow::onCustomMenu(QAction* action)
{
    m_region->onCustomMenu(action);
}

void MainWindow::onSetFullRegionBox()
{
    m_region->onSetFullRegionBox();
}

void MainWindow::onSizeChange(int)
{
    // true stands for the width box. The test needs the call to come from a signal of one of the
    // boxes; with another sender, or none, the change counts as one of height.
    m_region->onSizeChange(sender() == m_ui->editWidth);
}

QRect MainWindow::setCustomRegionBox(int width, int height, bool centre)
{
    return m_region->setCustomRegionBox(width, height, centre);
}

void MainWindow::onBtnLockClicked()
{
    m_region->onBtnLockClicked();
}

void MainWindow::onSpecialMenu(QAction* action)
{
    m_region->onSpecialMenu(action);
}

void MainWindow::onAroundMouseRecord(QAction* action)
{
    m_region->onAroundMouseRecord(action);
}

void MainWindow::onEndSelectRegion(QRect rect)
{
    // Besides the end of a selection, the webcam window's moved signal leads here too. The frame
    // comes back afterwards unless the picker is open, which keeps it off the screen.
    m_region->takeSelectedRegion(rect);
    if (!isLockWindowOpen() && m_frame) {
        m_frame->saveWindowPos();
        m_frame->show();
    }
}

void MainWindow::onDisplayChange()
{
    m_region->onDisplayChange();
}

void MainWindow::onDisplayIndexChange(int index)
{
    m_region->onDisplayIndexChange(index);
}

void MainWindow::initPersetList()
{
    m_presetPopup = std::make_unique<CustomMenu>();
    PersetMenu* presets = PersetMenu::instance();
    connect(presets->getPersetMenu(), &FfMenu::buttonClicked, this, &MainWindow::onChangePerset);
    connect(presets->getPersetMenu(), &FfMenu::manageClicked, this, &MainWindow::onPersetMgr);
    m_presetPopup->addAction(presets);
    // A tool button does not take ownership of its menu, so m_presetPopup remains the owner and
    // must live as long as the button can open it.
    m_ui->btnPresetMenu->setMenu(m_presetPopup.get());
}

void MainWindow::onChangePerset(QAbstractButton* btn)
{
    const QString name = btn->text();
    // Kept for the comparison below and for closeCamera, which returns to this mode when the
    // webcam recorder is closed.
    m_previousWhat = m_chooseWhat;
    m_chooseWhat = PersetMenu::instance()->getChooseWhat(name);
    m_ui->recordHistory->setChooseWhat(m_chooseWhat);
    // The test depends on the order of the RecWhat values. A mode outside this range leaves the
    // button's text as it was.
    if (m_chooseWhat >= RecWhat_Video && m_chooseWhat <= RecWhat_Window)
        m_ui->btnPresetMenu->setText(name);
    // Picking the current mode again does nothing; otherwise window mode, for example, would open
    // its picker a second time.
    if (m_chooseWhat != m_previousWhat)
        changeToAVContent();
    m_presetPopup->hide();
}

void MainWindow::onPersetMgr() { }

void MainWindow::onCamerManager() { }

void MainWindow::onHideMainWindow()
{
    if (!isLockWindowOpen())
        storeFramePosAndHide();
}

bool MainWindow::hasControlBar() const
{
    return controlBar() != nullptr;
}

void MainWindow::onShowWindowAndRegion()
{
    if (isLockWindowOpen() || controlBar())
        return;
    m_ui->actionOptions->setEnabled(true);
    if (m_frame)
        m_frame->showNormal();
    onShowRegionBox();
}

void MainWindow::showWindow()
{
    if (m_reminderOpen)
        return;
    // During a recording the frame stays hidden, or it would be recorded.
    if (controlBar()) {
        if (controlBar()->isHidden())
            controlBar()->show();
        return;
    }
    // Brings back a minimised frame and nothing else, and not while the picker is open, since the
    // picker's end shows the frame itself.
    if (m_frame && m_frame->isMinimized() && !isLockWindowOpen()) {
        m_ui->actionOptions->setEnabled(true);
        m_frame->showNormal();
        onShowRegionBox();
    }
}

// ---- Webcam, screenshot and window choice -----------------------------------------------------

void MainWindow::openCamera()
{
    // Opens the webcam window, as an overlay on a recording or as a recorder of its own, depending
    // on isOnlyRecordCamera. That setting must therefore be right before the call. Without
    // permission the wish for a recorder is dropped, and a window that is already open is kept.
    RecordParameter* parameters = RecordParameter::instance();
    if (DeviceManager::instance()->isPermissionCamera() != Permission_Authorized) {
        parameters->setOnlyRecordCamera(false);
        return;
    }
    if (m_cameraDlg)
        return;
    // Remembered for the life of this window, since the setting can change while it is open:
    // onSetVideoEnable, for one, resets it. cameraRecorder() goes by this member.
    m_cameraRecorder = parameters->isOnlyRecordCamera();
    m_cameraDlg = new CameraDlg(m_cameraRecorder, m_frame);
    m_cameraDlg->setMainWindowBase(m_frame);
    connect(SystemStatusBar::instance(), &SystemStatusBar::sigShowCamera, m_cameraDlg, &QWidget::showNormal);
    onCameraChange();
    // Queued, because the switch's slot leads on to closeCamera, which must not run inside the
    // window's own closing code.
    connect(m_cameraDlg, &CameraDlg::closes, m_ui->btnUseCamera, &FfSwitchButton::setBtnChecked, Qt::QueuedConnection);
    connect(m_cameraDlg, &CameraDlg::moved, this, &MainWindow::onEndSelectRegion);
    m_cameraDlg->show();
    // Sized before it is placed, so that the default place centres the size it really has.
    if (parameters->isOnlyRecordCamera())
        m_cameraDlg->resize(kCameraRecorderSize);
    else
        m_cameraDlg->resizeView();
    const QVariant stored = Settings::value(SettingsKeys::kCameraPos);
    if (stored.isValid()) {
        m_cameraDlg->move(stored.toPoint());
    } else if (m_frame) {
        const QPoint centre = m_frame->geometry().center();
        // Without a stored place the window is centred on the frame: a centre of (600, 400) and a
        // window of 400 by 300 give (400, 250).
        m_cameraDlg->move(centre.x() - m_cameraDlg->width() / 2, centre.y() - m_cameraDlg->height() / 2);
    }
    // A recording being prepared or under way takes the overlay in once its window is mapped.
    if (controlBar())
        QTimer::singleShot(1, this, [] { ScreenRecorder::instance()->addCameraRecWindow(); });
}

void MainWindow::closeCamera()
{
    if (!m_cameraDlg)
        return;
    RecordParameter* parameters = RecordParameter::instance();
    if (parameters->m_bPreviewing || m_ui->recordHistory->isShowHistory()) {
        Clock::singleShot(kCameraCloseRetryMs, this, [this] { closeCamera(); });
        return;
    }
    // The webcam recorder is a detour from another mode. Started from the preset menu in video
    // mode, closing it returns to video; started from its tile, it returns to no mode.
    if (m_chooseWhat == RecWhat_Camera)
        m_chooseWhat = m_previousWhat;
    m_ui->recordHistory->setChooseWhat(m_chooseWhat);
    // onCameraRedord put away the frame and the region box for the recorder, so they come back
    // here. An overlay stands beside them and needs none of this.
    if (parameters->isOnlyRecordCamera()) {
        RecordingSession::instance()->cameraRecorderClosed();
        m_ui->recordHistory->onCheckDurationState(true);
        if (!isLockWindowOpen()) {
            m_ui->actionOptions->setEnabled(true);
            if (m_frame)
                m_frame->showNormal();
            onShowRegionBox();
        }
    }
    // With the member cleared, openCamera can make a new window at once while the old one waits
    // for the event loop to delete it. The two disconnects keep the old window from still
    // reporting a move as a region or changing the switch.
    CameraDlg* dialog = m_cameraDlg;
    m_cameraDlg = nullptr;
    dialog->disconnect(this);
    dialog->disconnect(m_ui->btnUseCamera);
    dialog->deleteLater();
}

CameraDlg* MainWindow::cameraRecorder() const
{
    // Null for an overlay, so the start, pause and snapshot hotkeys go to the webcam window only
    // when it does the recording.
    return m_cameraRecorder ? m_cameraDlg.data() : nullptr;
}

void MainWindow::onCameraChange()
{
    m_cameraChoice->rebuild(font());
}

void MainWindow::onCameraMenu(QAbstractButton* btn)
{
    m_cameraChoice->hide();
    if (m_cameraDlg)
        m_cameraDlg->onCameraItemChanged(btn->toolTip());
}

void MainWindow::onCameraRedord()
{
    if (CameraManager::instance()->getCameras().isEmpty()) {
        if (m_noCameraMessage)
            return;
        // exec() runs an event loop, so another request can arrive while the box is open. The flag
        // makes that one return instead of stacking a second box.
        m_noCameraMessage = true;
        RyMessageBox box(m_frame);
        Utils::setTopWindowLevel(&box, false);
        box.setDefaultButton(QDialogButtonBox::Ok);
        box.setMsgTitle(RyProductInfo::productName());
        box.setIcon(RyMessageBox::Warning);
        box.setLabelInfo(tr("No camera devices detected. Please make sure your camera is connected and available."));
        box.exec();
        m_noCameraMessage = false;
        return;
    }
    DeviceManager* devices = DeviceManager::instance();
    const Permission_Result asked = devices->isPermissionCamera();
    if (asked != Permission_Authorized) {
        showPermissionsTips(Privacy_Camera, asked);
        if (devices->isPermissionCamera() != Permission_Authorized)
            return;
    }
    // An open overlay has to go before openCamera, which keeps an existing window whatever its
    // role. It must also go before setOnlyRecordCamera(true), or closeCamera would take it for a
    // recorder and show the frame and the region box again.
    closeCamera();
    if (!isLockWindowOpen())
        storeFramePosAndHide();
    ScreenRegion::instance()->hideRegionBox();
    RecordParameter::instance()->setOnlyRecordCamera(true);
    openCamera();
}

void MainWindow::onbtnTakePhotoClicked()
{
    if (RecordParameter::instance()->getCamerastream() && m_cameraDlg)
        m_cameraDlg->snapshot();
}

void MainWindow::onBtnSnapshot()
{
    if (m_snapshots->isOpen())
        return;
    DeviceManager* devices = DeviceManager::instance();
    const Permission_Result asked = devices->isPermissionScreenCapture();
    if (asked != Permission_Authorized)
        showPermissionsTips(Privacy_ScreenCapture, asked);
    // A set restart flag ends this request even with the permission granted. It is cleared on the
    // way out, so the next request can go through.
    if (devices->isPermissionScreenCapture() != Permission_Authorized || Settings::flag(SettingsKeys::kRestart)) {
        Settings::set(SettingsKeys::kRestart, false);
        return;
    }
    if (RecordParameter::instance()->isHideMainWhenScreenshot()) {
        Log(kTag, 1, "hide mainwindow when snapShot");
        ScreenRegion::instance()->hideRegionBox();
        if (!isLockWindowOpen())
            storeFramePosAndHide();
    }
    // The webcam window and open dialogs are put away ahead of the screenshot, as they would
    // otherwise stand over what is to be captured.
    closeCamera();
    hidePopupDialog();
    m_snapshots->open();
}

void MainWindow::releaseSnapshot()
{
    // Counterpart of onBtnSnapshot. Going through onShowRegionBox brings back the box or the
    // webcam as the mode asks, not both blindly; the frame is shown only if it was hidden for the
    // screenshot or by something else.
    onShowRegionBox();
    if (m_frame && m_frame->isHidden())
        m_frame->show();
    m_snapshots->forget();
}

void MainWindow::onPaintToScreen(QImage img)
{
    m_snapshots->onPaintToScreen(img);
}

void MainWindow::onSaveSnapPic(QString filePath, QString)
{
    m_snapshots->onSaveSnapPic(filePath);
}

void MainWindow::onWindowSelect()
{
    DeviceManager* devices = DeviceManager::instance();
    const Permission_Result asked = devices->isPermissionScreenCapture();
    // The guide answers a click; a call from code does not show it.
    if (asked != Permission_Authorized && sender())
        showPermissionsTips(Privacy_ScreenCapture, asked);
    if (devices->isPermissionScreenCapture() != Permission_Authorized || m_lockWindow)
        return;
    closeCamera();
    storeFramePosAndHide();
    hideRegionBoxForVideo();
    // The options action and the status item are locked while the picker is open. It can end in
    // onWindowSelectClose or in hidePopupDialog, and both have to unlock them.
    m_ui->actionOptions->setEnabled(false);

    m_lockWindow = new DlgLockWindow(m_frame);
    // Queued, so that the picker has left its closing code by the time the slot drops it.
    connect(m_lockWindow, &QDialog::finished, this, &MainWindow::onWindowSelectClose, Qt::QueuedConnection);
    connect(m_lockWindow, &DlgLockWindow::showRegionBox, this, [this](bool en) {
        if (en)
            onShowRegionBox();
        else
            hideRegionBoxForVideo();
    });
    SystemStatusBar::instance()->setActionEnable(false);
    m_lockWindow->show();
    m_lockWindow->initModeSelected();
}

void MainWindow::onWindowSelectClose(int result)
{
    if (!m_lockWindow)
        return;
    // A rejected picker leaves the panel's window label as it was. The update has to come before
    // the picker is given up below, since initWindowState reads the window's name from it.
    if (result == QDialog::Accepted)
        initWindowState();
    std::exchange(m_lockWindow, nullptr)->deleteLater();
    if (m_cameraOn)
        openCamera();
    m_ui->actionOptions->setEnabled(true);
    SystemStatusBar::instance()->setActionEnable(true);
    if (m_frame)
        m_frame->show();
}

// ---- Recording road, hotkeys and commands -----------------------------------------------------

VideoRecCtlWdg* MainWindow::controlBar() const
{
    // Null means that no recording is being prepared or under way; other methods here use it as
    // that test, so the result must be checked before use.
    return RecordingSession::instance()->controlBar();
}

void MainWindow::connectRecordingSession()
{
    // The session reaches the panel through what it is given here: a host, a function that runs
    // the preview, and a rule that tells from the elapsed seconds whether a scheduled task should
    // stop. Its signals go on to the status item and the task manager.
    RecordingSession* session = RecordingSession::instance();
    m_recordingHost = std::make_unique<PanelRecordingHost>(*this);
    session->setHost(m_recordingHost.get());
    session->setPreviewRunner(&DlgVideoClip::previewRecording);
    session->setTaskStopRule([](qint64 seconds) { return TaskManage::instance()->needStopRecord(seconds); });
    SystemStatusBar* statusItem = SystemStatusBar::instance();
    connect(session, &RecordingSession::stateChanged, statusItem, &SystemStatusBar::showRecordingState);
    connect(session, &RecordingSession::savedUnattended, statusItem, &SystemStatusBar::announceSavedRecording);
    connect(session, &RecordingSession::completionDue, TaskManage::instance(), &TaskManage::taskCompleted);
}

void MainWindow::onBtnRecClicked()
{
    RecordingSession::instance()->start();
}

void MainWindow::moveVideoCtlBar(QRect rect)
{
    RecordingSession::instance()->placeControlBar(rect);
}

void MainWindow::onDealRecordStopUI()
{
    RecordingSession::instance()->showRecording();
}

void MainWindow::onRecordStop()
{
    if (!m_reminderOpen)
        RecordingSession::instance()->finishRecording();
}

void MainWindow::startOrStop()
{
    Log(kTag, 1, "startOrStop");
    // During the wait before the start the bar exists but does not stop yet (its Stop waits).
    if (RecordingSession::instance()->stop())
        return;
    // stop() had nothing to stop, so the command means start. The picker and open dialogs are
    // closed first, or they would still be there when the recording begins.
    hidePopupDialog();
    onBtnRecClicked();
}

void MainWindow::onHotKeyPressed(int id)
{
    Log(kTag, 1, "onHotKeyPressed:%d", id);
    // Two independent locks: the panel's own flag, which is off while the options are open, and
    // one held by the recording session. The log line is the same for both, so it does not prove
    // that the flag was the cause.
    if (!m_hotkeyEnable || RecordingSession::instance()->holdsHotkeys()) {
        Log(kTag, 1, "m_bHotkeyEable: false");
        return;
    }
    switch (id) {
    case HotKey_PauseResume:
        onHotkeyPauseOrResume();
        break;
    case HotKey_StartStop:
        onHotkeyStartOrStop();
        break;
    case HotKey_Snapshot:
        onHotkeySnap();
        break;
    case HotKey_WebCam:
        toggleCameraByHotkey();
        break;
    case HotKey_Float:
        onHotkeyRecbar();
        break;
    default:
        break;
    }
}

void MainWindow::onHotKeyEnable(bool on)
{
    m_hotkeyEnable = on;
}

void MainWindow::onHotkeyStartOrStop()
{
    // Three cases in order: a webcam recorder handles the command itself; a chosen mode starts or
    // stops at once; with no mode chosen, video mode is entered first and the start follows 500 ms
    // later, when the page has changed.
    if (CameraDlg* recorder = cameraRecorder()) {
        recorder->startOrStop();
        return;
    }
    if (m_chooseWhat != RecWhat_None) {
        startOrStop();
        return;
    }
    m_previousWhat = RecWhat_None;
    enterRecordingMode(RecWhat_Video, tr("Video Recorder"));
    Clock::singleShot(kStartDelayMs, this, [this] { startOrStop(); });
}

void MainWindow::onHotkeyPauseOrResume()
{
    // The control bar comes before the webcam recorder; with neither there is nothing to pause and
    // the key does nothing.
    if (VideoRecCtlWdg* bar = controlBar())
        bar->pauseOrResume();
    else if (CameraDlg* recorder = cameraRecorder())
        recorder->pauseOrResume();
}

void MainWindow::onHotkeySnap()
{
    // During a recording the bar or the webcam recorder takes the picture. onBtnSnapshot is left
    // for the idle case, because it closes the webcam and may hide the frame.
    if (VideoRecCtlWdg* bar = controlBar())
        bar->onSnapshot();
    else if (CameraDlg* recorder = cameraRecorder())
        recorder->snapshot();
    else
        onBtnSnapshot();
}

void MainWindow::onHotkeyRecbar()
{
    // isHidden() is the opposite of the wanted state, so passing it to setVisible flips the bar
    // between shown and hidden.
    if (VideoRecCtlWdg* bar = controlBar())
        bar->setVisible(bar->isHidden());
}

void MainWindow::toggleCameraByHotkey()
{
    FfSwitchButton* camera = m_ui->btnUseCamera;
    // An open overlay closes from any page: it may stand over whatever the user turned to since.
    if (m_cameraDlg && !m_cameraRecorder) {
        camera->setBtnChecked(false);
        return;
    }
    // Opening is limited to video mode with the switch enabled, which also means a display being
    // recorded, as onSetVideoEnable disables the switch without one.
    if (m_chooseWhat == RecWhat_Video && camera->isEnabled())
        camera->setBtnChecked(!RecordParameter::instance()->getCamerastream());
}

void MainWindow::onShowOption()
{
    if (RecordParameter::instance()->isOnlyRecordCamera())
        return;
    // The same steps as in onOptionDlgShow, with the record page fixed. While the webcam is the
    // recorder the options are not opened, so its window is not disturbed.
    onChildeDlgShow(false);
    delete m_hotkeyMessage;
    m_hotkeyMessage = nullptr;
    m_hotkeyEnable = false;
    m_ui->shortcutTool->showOptionDlg(SettingPage_Record);
}

void MainWindow::onShowHome()
{
    // Cleared first for two reasons: closeCamera then does not bring back m_previousWhat, and
    // onCheckCanRec below answers false, which tells the status item that nothing can be recorded
    // from the chooser.
    m_chooseWhat = RecWhat_None;
    if (RecordParameter::instance()->getVideoEnable())
        ScreenRegion::instance()->hideRegionBox();
    closeCamera();
    emit goHome();
    onCheckCanRec();
    SystemStatusBar::instance()->setHomeEnable(false);
}

void MainWindow::onTaskStartRec(int what)
{
    RecordingSession::instance()->startTask(what);
}
