#include "MainWindow.h"

#include "CustomSpin.h"
#include "FfMenu.h"
#include "MainWindowBase.h"
#include "PersetMenu.h"
#include "SystemStatusBar.h"
#include "capture/CameraDlg.h"
#include "capture/CameraManager.h"
#include "capture/DlgSnapshot.h"
#include "foundation/Clock.h"
#include "foundation/FeedBackDialog.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "foundation/widgets/CustomMenu.h"
#include "foundation/widgets/DlgPaintToScreen.h"
#include "foundation/widgets/FfButtonGifBg.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "library/DlgVideoClip.h"
#include "library/RecordHistoryTool.h"
#include "platform/framework/RyComboboxViewItemDelegate.h"
#include "platform/framework/RyFileUtils.h"
#include "platform/framework/RyMessageBox.h"
#include "platform/framework/RyProductInfo.h"
#include "platform/framework/Settings.h"
#include "platform/framework/SettingsKeys.h"
#include "platform/logging/Log.h"
#include "preferences/DlgHotKeyMessage.h"
#include "preferences/ShortcutTool.h"
#include "recorder/AudioDriverManager.h"
#include "recorder/DlgLockWindow.h"
#include "recorder/ProtectedPlayer.h"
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
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QRadioButton>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>
#include <QTimer>
#include <QWidgetAction>

#include <initializer_list>
#include <utility>

namespace {
const char* const kTag = "MainWindow";
const char* const kSelected = "selected";
// The camera menu elides a name from this width on.
const int kCameraNameWidth = 150;
// While the webcam window takes a photo, the webcam switch waits this long and tries again.
const int kCameraSwitchRetryMs = 100;
// The webcam window stays open while a preview or the recordings dialog shows; closing retries.
const int kCameraCloseRetryMs = 1000;
// The display list's rows have their text this far from the left edge.
const int kDisplayRowTextMargin = 8;
// The around-mouse "Current area" refuses a region narrower or lower than this.
const int kCurrentAreaMinimum = 65;
// The wait between the preparation and the start without a countdown, and before a start that
// first changed the page: the panel settles and the region box leaves the screen.
const int kStartDelayMs = 500;
// The size of the webcam recorder on its own.
const QSize kCameraRecorderSize(1047, 745);

struct AroundMouseSize {
    const char* text;
    QSize size;
};
// The sizes of the around-mouse menu, in menu order; an empty text is a separator.
const AroundMouseSize kAroundMouseSizes[] = {
    { "", {} },
    { "1920x1080 (1080p)", { 1920, 1080 } },
    { "1280x720 (720p)", { 1280, 720 } },
    { "854x480 (480p)", { 854, 480 } },
    { "", {} },
    { "1024x768", { 1024, 768 } },
    { "640x480", { 640, 480 } },
    { "480x360", { 480, 360 } },
    { "320x240", { 320, 240 } },
    { "192x144", { 192, 144 } },
    { "", {} },
    { "2436x1124 (iPhone X)", { 2436, 1124 } },
    { "1920x1080 (iPhone 6/6s/7/8 Plus)", { 1920, 1080 } },
    { "1334x750 (iPhone 6/6s/7/8)", { 1334, 750 } },
    { "1136x640 (iPhone 5/5s)", { 1136, 640 } },
    { "1024x768 (ipad)", { 1024, 768 } },
};

void restyle(QWidget* widget)
{
    widget->setStyleSheet(QStringLiteral("/* */"));
}

// A mode entered before its display or system-sound switch was ever set offers the switch on, and
// the switch's slot then stores that; the recording settings read such an unset key as off.
bool offeredOn(const char* key)
{
    return Settings::stored(key).value_or(true).toBool();
}
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui_MainWindow>())
{
    m_ui->setupUi(this);
    setMenuBar(m_ui->menuBar);
    ensurePolished();

    m_hotkeyMessage = new DlgHotKeyMessage();

    connectControls();
    connectHub();

    DeviceManager* devices = DeviceManager::instance();
    if (devices->getAudioCaptureDeviceCount() == 0 || devices->getdAudioCaptureDeviceStatus() != 0) {
        m_ui->btnUseMic->setEnabled(false);
        RecordParameter::instance()->setMicEnable(false);
    }
    enableRecordFrame();
    for (FfSwitchButton* source : sourceSwitches())
        source->setBtnOnlyOff();
    for (QWidget* watched : std::initializer_list<QWidget*> { m_ui->frmChoseAudio, m_ui->frmChoseWindow,
             m_ui->frmChoseVideo, m_ui->frmChoseSnap, m_ui->frmChoseWebCam, m_ui->btnHome, m_ui->frameAVInfo })
        watched->installEventFilter(this);
    starMachine();
    connectRecordingSession();
    connectStatusItem();
    Utils::setTopWindowLevel(m_ui->cmbDisplay->view(), false);
}

MainWindow::~MainWindow()
{
    // Not closeCamera(): that would show the frame window again while it is being destroyed.
    delete m_cameraDlg.data();
    delete m_cameraMenu;
    RecordingSession::release();
    delete m_snapshotDlg;
    releaseMachine();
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
    initCustomMenu();
    initAroundMouseMenu();
    connect(m_ui->btnFull, &QToolButton::clicked, this, &MainWindow::onSetFullRegionBox);
    connect(m_ui->btnCustom, &QToolButton::clicked, this, &MainWindow::showCustomMenu);
    setFullChecked(true);
    connect(m_ui->editWidth, qOverload<int>(&QSpinBox::valueChanged), this, &MainWindow::onSizeChange);
    connect(m_ui->editHeight, qOverload<int>(&QSpinBox::valueChanged), this, &MainWindow::onSizeChange);
}

void MainWindow::connectHub()
{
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

    const bool keepRatio = RecordParameter::instance()->iskeepRatio();
    m_ui->btnLockOff->setVisible(!keepRatio);
    m_ui->btnLockOn->setVisible(keepRatio);
    initPersetList();
    // The button outlives the panel inside the frame, so the panel is the context.
    connect(m_ui->btnPresetMenu, &QToolButton::clicked, this, [this] {
        if (QAbstractButton* preset = PersetMenu::instance()->getButtonByName(m_ui->btnPresetMenu->text()))
            preset->setChecked(true);
        m_ui->btnPresetMenu->showMenu();
    });

    connect(hub, &SignalsTransfer::cameraErrorOccurred, this, &MainWindow::onSetCameraEnable);
    connect(hub, &SignalsTransfer::cameraDeviceChange, this, &MainWindow::onCameraChange);
    connect(hub, &SignalsTransfer::displayChange, this, &MainWindow::onDisplayChange);
    connect(m_ui->btnCamera, &QToolButton::clicked, m_ui->btnCamera, &QToolButton::showMenu);
    connect(m_ui->cmbDisplay, SIGNAL(currentIndexChanged(int)), this, SLOT(onDisplayIndexChange(int)));
    connect(hub, &SignalsTransfer::hotKeyPressed, this, &MainWindow::onHotKeyPressed, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::hotKeyEnable, this, &MainWindow::onHotKeyEnable, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::RREndDrag, this, &MainWindow::moveVideoCtlBar, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::cameraDlgClose, this, &MainWindow::closeCamera);
    connect(hub, &SignalsTransfer::uninstallAudioDeiver, this, [this] { m_ui->btnUseAudio->setBtnChecked(false); });
}

void MainWindow::connectStatusItem()
{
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
    if (!initScreencast())
        return;
    Utils::setLineColor();
    DeviceManager::instance()->setUseDisplay(RecordParameter::instance()->getUseDisplayIndex());
    const QSize display = displaySize();
    m_ui->editWidth->setCustomRange(RegionRules::kMinimumEdge, display.width());
    m_ui->editHeight->setCustomRange(RegionRules::kMinimumEdge, display.height());
    showCustomSizeMenu();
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
    setSizeInputs(QSize(width, height));
}

// ---- Page sliding -----------------------------------------------------------------------------

void MainWindow::starMachine()
{
    if (m_machine)
        return;
    QFrame* chooser = m_ui->frameChoseContent;
    QFrame* recording = m_ui->frameAVContent;
    // The skin gives the pages a fixed size; without one they keep what their contents ask.
    const bool fixedSize = chooser->minimumSize() == chooser->maximumSize();
    const QSize page = fixedSize ? chooser->size() : chooser->sizeHint().expandedTo(recording->sizeHint());
    const int width = page.width();
    const int height = page.height();
    // Only the state machine places the pages from now on: a layout would put them back.
    m_ui->horizontalLayout_18->removeWidget(chooser);
    m_ui->horizontalLayout_18->removeWidget(recording);
    m_ui->frameContent->setFixedSize(page);
    chooser->setGeometry(0, 0, width, height);
    recording->setGeometry(width, 0, width, height);

    m_machine = new QStateMachine(this);
    m_choseState = new QState(m_machine);
    m_choseState->assignProperty(chooser, "geometry", QRect(0, 0, width, height));
    m_choseState->assignProperty(recording, "geometry", QRect(width, 0, width, height));
    m_recordState = new QState(m_machine);
    m_recordState->assignProperty(chooser, "geometry", QRect(-width, 0, width, height));
    m_recordState->assignProperty(recording, "geometry", QRect(0, 0, width, height));

    QSignalTransition* toRecording = m_choseState->addTransition(this, &MainWindow::inited, m_recordState);
    QSignalTransition* toChooser = m_recordState->addTransition(this, &MainWindow::goHome, m_choseState);
    for (QSignalTransition* transition : { toRecording, toChooser }) {
        transition->addAnimation(new QPropertyAnimation(chooser, "geometry", transition));
        transition->addAnimation(new QPropertyAnimation(recording, "geometry", transition));
    }
    m_machine->setInitialState(m_choseState);
    m_machine->start();

    // The page off screen takes no focus and no keys: a Tab must not reach the hidden inputs.
    recording->setEnabled(false);
    connect(this, &MainWindow::inited, this, [chooser, recording] {
        recording->setEnabled(true);
        chooser->setEnabled(false);
    });
    connect(this, &MainWindow::goHome, this, [chooser, recording] {
        chooser->setEnabled(true);
        recording->setEnabled(false);
    });
}

void MainWindow::releaseMachine()
{
    if (!m_machine)
        return;
    m_machine->stop();
    m_machine->deleteLater();
    m_machine = nullptr;
    m_choseState = nullptr;
    m_recordState = nullptr;
}

void MainWindow::onSaveFramePos()
{
    m_chosePagePos = m_ui->frameChoseContent->pos();
    m_recordPagePos = m_ui->frameAVContent->pos();
}

void MainWindow::onLoadFramePos()
{
    m_ui->frameChoseContent->move(m_chosePagePos);
    m_ui->frameAVContent->move(m_recordPagePos);
    for (FfSwitchButton* source : sourceSwitches())
        source->onSkinChange();
}

void MainWindow::updateComboBox()
{
    if (!m_displayDelegate)
        return;
    m_displayDelegate->setColors(m_colorHover, m_colorNormal, m_colorBacHover, m_colorBacNormal);
}

void MainWindow::closeEvent(QCloseEvent*) { }

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    m_ui->retranslateUi(this);
    PersetMenu::instance()->changeLanguage();
    transBtnPresetMenuName();
}

// ---- Modes and the chooser tiles --------------------------------------------------------------

void MainWindow::setTileSelected(QWidget* tile, bool selected, bool labelsToo)
{
    tile->setProperty(kSelected, selected);
    restyle(tile);
    for (QLabel* label : tile->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        label->setProperty(kSelected, labelsToo && selected);
        restyle(label);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    QWidget* const textTiles[] = { m_ui->frmChoseVideo, m_ui->frmChoseWindow, m_ui->frmChoseAudio };
    const bool textTile = std::find(std::begin(textTiles), std::end(textTiles), watched) != std::end(textTiles);
    const bool toolTile = watched == m_ui->frmChoseWebCam || watched == m_ui->frmChoseSnap;

    if (type == QEvent::MouseButtonPress) {
        if (textTile || toolTile) {
            setTileSelected(static_cast<QWidget*>(watched), true, textTile);
        } else if (watched == m_ui->frameAVInfo && (m_ui->editWidth->hasFocus() || m_ui->editHeight->hasFocus())) {
            m_ui->editWidth->clearFocus();
            m_ui->editHeight->clearFocus();
        }
    } else if (type == QEvent::MouseButtonRelease) {
        if (textTile || toolTile) {
            setTileSelected(static_cast<QWidget*>(watched), false, false);
            m_previousWhat = RecWhat_None;
        }
        if (watched == m_ui->frmChoseVideo) {
            enterRecordingMode(RecWhat_Video, tr("Video Recorder"));
        } else if (watched == m_ui->frmChoseAudio) {
            enterRecordingMode(RecWhat_Audio, tr("Audio Recorder"));
        } else if (watched == m_ui->frmChoseWindow) {
            enterRecordingMode(RecWhat_Window, tr("Window Recorder"));
        } else if (watched == m_ui->frmChoseSnap) {
            m_chooseWhat = RecWhat_None;
            onBtnSnapshot();
        } else if (watched == m_ui->frmChoseWebCam) {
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
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setWindowRecord(false);
    if (m_chooseWhat == RecWhat_Camera) {
        onCameraRedord();
        return;
    }
    if (m_chooseWhat == RecWhat_Audio) {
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
        m_ui->btnUseMic->setBtnChecked(Settings::flag(SettingsKeys::kAudioMicEnable));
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
    m_ui->btnUseAudio->setBtnChecked(audioDriver && offeredOn(SettingsKeys::kVideoSystemSoundEnable));
    if (m_chooseWhat == RecWhat_Window) {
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
        const bool tooWide = m_elideWindowRecord > 0 && metrics.horizontalAdvance(text) > m_elideWindowRecord;
        m_ui->lblWindowRecord->setText(tooWide ? metrics.elidedText(text, Qt::ElideRight, m_elideWindowRecord) : text);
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
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setVideoEnable(en);
    for (QWidget* control : std::initializer_list<QWidget*> { m_ui->btnFull, m_ui->btnCustom, m_ui->btnLockOn,
             m_ui->btnLockOff, m_ui->editWidth, m_ui->editHeight, m_ui->btnUseCamera })
        control->setEnabled(en);
    enableRecordFrame();
    if (en) {
        parameters->setOnlyRecordCamera(false);
        parameters->setAudioOnly(false);
        const QSize display = displaySize();
        const QRect stored = Settings::value(SettingsKeys::kVideoRect).toRect();
        const QRect region = RegionRules::restoredRegion(stored, display, qApp->devicePixelRatio());
        setSizeInputs(region.size());
        ScreenRegion::instance()->showRegionBox(region);
        parameters->setVideoRect(region);
        Log(kTag, 1, "onSetVideoEnable");
        setFullChecked(region.size() == display);
        checkAccessibily();
        m_ui->btnAroundMouse->setEnabled(true);
        return;
    }
    ScreenRegion::instance()->hideRegionBox();
    if (m_cameraOn)
        m_ui->btnUseCamera->setBtnChecked(false);
    checkAccessibily();
    m_ui->btnAroundMouse->setEnabled(false);
}

void MainWindow::onSetSysAudioEnable(bool en)
{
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
            if (devices->isPermissionMicrophone() != Permission_Authorized) {
                m_ui->btnUseMic->setBtnOnlyOff();
                state = false;
            }
        }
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
        Clock::singleShot(kCameraSwitchRetryMs, this, [this, en] { onSetCameraEnable(en); });
        return;
    }
    RecordParameter* parameters = RecordParameter::instance();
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
    m_accessibilityGuideShown = true;
    if (m_frame)
        m_frame->hide();
    {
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
    ScreenRegion::instance()->hideRegionBox();
    if (!isLockWindowOpen())
        storeFramePosAndHide();
    DlgSetPermissions guide;
    guide.setMainWindow(m_frame);
    guide.setshowGuide(kind, result == Permission_NotDetermined);
    if (m_frame)
        connect(&guide, &QDialog::rejected, m_frame, &QWidget::show);
    guide.exec();
}

bool MainWindow::regionShown() const
{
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
    if (m_snapshotDlg)
        return;
    const bool region = regionShown();
    const bool overlay = m_cameraDlg && !RecordParameter::instance()->isOnlyRecordCamera();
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
        for (RyDialogBase* dialog : RyDialogBase::getAllExecDialogs())
            dialog->hide();
    }
    m_ui->shortcutTool->hideOptionDlg();
    if (m_lockWindow) {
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
            QRect box(QPoint(), manager.size());
            box.moveCenter(m_frame->geometry().center());
            manager.move(box.topLeft());
        }
        manager.exec();
    }
    return devices->checkVirtualAudioDriver();
}

void MainWindow::enableRecordFrame()
{
    m_ui->frameRecord->setEnabled(onCheckCanRec());
}

// ---- Region, sizes and displays ---------------------------------------------------------------

QSize MainWindow::displaySize() const
{
    return DeviceManager::instance()->getSelectedDisplayRect().size();
}

void MainWindow::setSizeInputs(const QSize& size)
{
    const QSignalBlocker blockWidth(m_ui->editWidth);
    const QSignalBlocker blockHeight(m_ui->editHeight);
    m_ui->editWidth->setCustomValue(size.width());
    m_ui->editHeight->setCustomValue(size.height());
}

void MainWindow::setFullChecked(bool full)
{
    m_ui->btnFull->setChecked(full);
    m_ui->btnCustom->setChecked(!full);
}

void MainWindow::storeFramePosAndHide()
{
    if (!m_frame)
        return;
    m_frame->saveWindowPos();
    m_frame->hide();
}

void MainWindow::initCustomMenu()
{
    auto* menu = new CustomMenu(this);
    menu->addActions({ m_ui->action1920x1080_1080p, m_ui->action1280x720_720p, m_ui->action854x480_480p });
    menu->addSeparator();
    menu->addActions({ m_ui->action1024x768, m_ui->action640x480 });
    menu->addSeparator();
    menu->addAction(m_ui->actionsleect);
    m_ui->btnCustom->setMenu(menu);
    connect(menu, &QMenu::triggered, this, &MainWindow::onCustomMenu);
    connect(m_ui->actionOptions, &QAction::triggered, this, &MainWindow::onShowOption);
}

void MainWindow::showCustomMenu()
{
    m_ui->btnCustom->setChecked(false);
    m_ui->btnCustom->showMenu();
}

void MainWindow::showCustomSizeMenu()
{
    const QSize display = displaySize();
    Log(kTag, 1, "MAXX:%d, MAXY:%d", display.width(), display.height());
    const QPair<QAction*, QSize> sizes[] = {
        { m_ui->action5120x2880, { 5120, 2880 } },
        { m_ui->action4096x2304, { 4096, 2304 } },
        { m_ui->action1920x1080_1080p, { 1920, 1080 } },
        { m_ui->action1280x720_720p, { 1280, 720 } },
        { m_ui->action854x480_480p, { 854, 480 } },
        { m_ui->action1024x768, { 1024, 768 } },
        { m_ui->action640x480, { 640, 480 } },
    };
    for (const auto& size : sizes)
        size.first->setVisible(display.width() >= size.second.width() && display.height() >= size.second.height());
}

void MainWindow::onCustomMenu(QAction* action)
{
    setFullChecked(false);
    if (action == m_ui->actionsleect) {
        ScreenRegion::instance()->hideRegionBox();
        ScreenRegion::instance()->startSelect();
        return;
    }
    const QStringList edges = action->iconText().split(QLatin1Char('x'));
    if (edges.size() != 2)
        return;
    bool widthOk = false;
    bool heightOk = false;
    const int width = edges.at(0).toInt(&widthOk);
    const int height = edges.at(1).toInt(&heightOk);
    if (!widthOk || !heightOk)
        return;
    const int factor = RecordParameter::instance()->isRetinaAndHalfSizeMode() ? 2 : 1;
    const QRect region = setCustomRegionBox(width * factor, height * factor, true);
    ScreenRegion::instance()->showRegionBox(region);
}

void MainWindow::onSetFullRegionBox()
{
    setFullChecked(true);
    const QSize display = displaySize();
    setSizeInputs(display);
    const QRect region(QPoint(0, 0), display);
    RecordParameter::instance()->setVideoRect(region);
    ScreenRegion::instance()->showRegionBox(region);
    Log(kTag, 1, "onSetFullRegionBox");
}

void MainWindow::onSizeChange(int)
{
    const QRect region = setCustomRegionBox(m_ui->editWidth->value(), m_ui->editHeight->value(), false);
    ScreenRegion::instance()->showRegionBox(region);
    setFullChecked(false);
}

QRect MainWindow::setCustomRegionBox(int width, int height, bool centre)
{
    RecordParameter* parameters = RecordParameter::instance();
    const QRect stored = parameters->getVideoRect();
    if (stored.size() == QSize(width, height))
        return stored;
    QSize size(width, height);
    if (parameters->iskeepRatio()) {
        const bool widthLeads = sender() == m_ui->editWidth;
        size = RegionRules::lockedSize(size, parameters->getRatio(), widthLeads, displaySize());
    }
    setSizeInputs(size);
    const QRect region = centre ? RegionRules::centredInDisplay(displaySize(), size)
                                : parameters->fixVideoRect(size.width(), size.height(), stored);
    parameters->setVideoRect(region);
    Log(kTag, 1, "setCustomRegionBox");
    return region;
}

void MainWindow::onBtnLockClicked()
{
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setKeepRatio(!parameters->iskeepRatio());
    const bool locked = parameters->iskeepRatio();
    m_ui->btnLockOff->setVisible(!locked);
    m_ui->btnLockOn->setVisible(locked);
    // The box is made again so that it takes up the lock; the frame is not touched by it here,
    // so it stays where the user put it.
    ScreenRegion::instance()->hideRegionBox();
    ScreenRegion::instance()->showRegionBox();
}

void MainWindow::initAroundMouseMenu()
{
    m_aroundMouseMenu = new CustomMenu(this);
    m_followMouseAction = m_aroundMouseMenu->addAction(QString());
    m_aroundMouseMenu->addSeparator();
    m_aroundMouseSubMenu = new CustomMenu(m_aroundMouseMenu);
    m_aroundMouseMenu->addMenu(m_aroundMouseSubMenu);
    m_currentAreaAction = m_aroundMouseSubMenu->addAction(QString());
    for (const AroundMouseSize& row : kAroundMouseSizes) {
        if (*row.text == '\0')
            m_aroundMouseSubMenu->addSeparator();
        else
            m_aroundMouseSubMenu->addAction(QString::fromLatin1(row.text))->setData(row.size);
    }
    retranslateAroundMouseMenu();
    m_ui->btnAroundMouse->setMenu(m_aroundMouseMenu);
    connect(m_ui->btnAroundMouse, &QToolButton::clicked, this, [this] {
        retranslateAroundMouseMenu();
        m_ui->btnAroundMouse->showMenu();
    });
    connect(m_aroundMouseSubMenu, &QMenu::triggered, this, &MainWindow::onAroundMouseRecord);
    connect(m_aroundMouseMenu, &QMenu::triggered, this, &MainWindow::onSpecialMenu);
}

void MainWindow::retranslateAroundMouseMenu()
{
    const QRect region = RecordParameter::instance()->getVideoRect();
    m_followMouseAction->setText(tr("Follow the mouse"));
    m_aroundMouseSubMenu->setTitle(tr("Around mouse"));
    m_currentAreaAction->setText(tr("Current area (%1x%2)").arg(region.width()).arg(region.height()));
}

void MainWindow::onSpecialMenu(QAction* action)
{
    if (action != m_followMouseAction)
        return;
    RecordParameter::instance()->setFollowMouse(true);
    onBtnRecClicked();
}

void MainWindow::onAroundMouseRecord(QAction* action)
{
    QSize size;
    if (action == m_currentAreaAction) {
        size = RecordParameter::instance()->getVideoRect().size();
        if (size.width() < kCurrentAreaMinimum || size.height() < kCurrentAreaMinimum)
            return;
    } else {
        size = action->data().toSize();
        if (size.isEmpty())
            return;
    }
    RecordParameter::instance()->setAroundMouse(true);
    RecordParameter::instance()->setAroundMouseSize(size);
    onBtnRecClicked();
}

void MainWindow::onEndSelectRegion(QRect rect)
{
    // The fields and the recording take the region as the box draws it.
    const QRect region = ScreenRegion::boxRegion(rect);
    setSizeInputs(region.size());
    RecordParameter::instance()->setVideoRect(region);
    Log(kTag, 1, "onEndSelectRegion");
    ScreenRegion::instance()->showRegionBox(region);
    Settings::set(SettingsKeys::kVideoRect, ScreenRegion::instance()->resultRegion());
    if (!isLockWindowOpen() && m_frame) {
        m_frame->saveWindowPos();
        m_frame->show();
    }
}

void MainWindow::onDisplayChange()
{
    QComboBox* list = m_ui->cmbDisplay;
    const int remembered = list->currentIndex();
    const int count = DeviceManager::instance()->getDisplayCount();
    const QSignalBlocker block(list);
    list->clear();
    for (int number = 1; number <= count; ++number)
        list->addItem(QStringLiteral("Display %1").arg(number));
    delete m_displayDelegate;
    m_displayDelegate = new RyComboboxViewItemDelegate(list);
    m_displayDelegate->setTextLeftMargin(kDisplayRowTextMargin);
    updateComboBox();
    list->setItemDelegate(m_displayDelegate);
    if (remembered < count) {
        // The first fill selects the display in use, so the list never stands without a row.
        const int display = RecordParameter::instance()->getUseDisplayIndex();
        list->setCurrentIndex(remembered >= 0 ? remembered : qBound(0, display, count - 1));
    } else {
        onDisplayIndexChange(0);
    }
}

void MainWindow::onDisplayIndexChange(int index)
{
    if (index == -1)
        return;
    const int number = m_ui->cmbDisplay->itemText(index).section(QLatin1Char(' '), 1, 1).toInt();
    DeviceManager* devices = DeviceManager::instance();
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setUseDisplayName(devices->getDisplayName(number - 1));
    devices->setUseDisplay(number - 1);
    const QSize display = displaySize();
    Log(kTag, 1, "MAXX:%d,MAXY:%d", display.width(), display.height());

    bool fits = false;
    const QRect region = RegionRules::regionForDisplay(parameters->getVideoRect(), display, &fits);
    setFullChecked(!fits);
    {
        const QSignalBlocker blockWidth(m_ui->editWidth);
        const QSignalBlocker blockHeight(m_ui->editHeight);
        m_ui->editWidth->setCustomRange(RegionRules::kMinimumEdge, display.width());
        m_ui->editHeight->setCustomRange(RegionRules::kMinimumEdge, display.height());
        m_ui->editWidth->setCustomValue(region.width());
        m_ui->editHeight->setCustomValue(region.height());
    }
    parameters->setVideoRect(region);
    Log(kTag, 1, "onDisplayIndexChange");
    hideRegionBoxForVideo();
    onShowRegionBox();
}

void MainWindow::initPersetList()
{
    m_presetPopup = std::make_unique<CustomMenu>();
    PersetMenu* presets = PersetMenu::instance();
    connect(presets->getPersetMenu(), &FfMenu::buttonClicked, this, &MainWindow::onChangePerset);
    connect(presets->getPersetMenu(), &FfMenu::manageClicked, this, &MainWindow::onPersetMgr);
    m_presetPopup->addAction(presets);
    m_ui->btnPresetMenu->setMenu(m_presetPopup.get());
}

void MainWindow::onChangePerset(QAbstractButton* btn)
{
    const QString name = btn->text();
    m_previousWhat = m_chooseWhat;
    m_chooseWhat = PersetMenu::instance()->getChooseWhat(name);
    m_ui->recordHistory->setChooseWhat(m_chooseWhat);
    if (m_chooseWhat >= RecWhat_Video && m_chooseWhat <= RecWhat_Window)
        m_ui->btnPresetMenu->setText(name);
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
    if (m_frame && m_frame->isMinimized() && !isLockWindowOpen()) {
        m_ui->actionOptions->setEnabled(true);
        m_frame->showNormal();
        onShowRegionBox();
    }
}

// ---- Webcam, screenshot and window choice -----------------------------------------------------

void MainWindow::openCamera()
{
    RecordParameter* parameters = RecordParameter::instance();
    if (DeviceManager::instance()->isPermissionCamera() != Permission_Authorized) {
        parameters->setOnlyRecordCamera(false);
        return;
    }
    if (m_cameraDlg)
        return;
    m_cameraRecorder = parameters->isOnlyRecordCamera();
    m_cameraDlg = new CameraDlg(m_cameraRecorder, m_frame);
    m_cameraDlg->setMainWindowBase(m_frame);
    connect(SystemStatusBar::instance(), &SystemStatusBar::sigShowCamera, m_cameraDlg, &QWidget::showNormal);
    onCameraChange();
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
    if (m_chooseWhat == RecWhat_Camera)
        m_chooseWhat = m_previousWhat;
    m_ui->recordHistory->setChooseWhat(m_chooseWhat);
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
    CameraDlg* dialog = m_cameraDlg;
    m_cameraDlg = nullptr;
    dialog->disconnect(this);
    dialog->disconnect(m_ui->btnUseCamera);
    dialog->deleteLater();
}

CameraDlg* MainWindow::cameraRecorder() const
{
    return m_cameraRecorder ? m_cameraDlg.data() : nullptr;
}

void MainWindow::onCameraChange()
{
    if (m_cameraMenu) {
        m_cameraMenu->hide();
        m_cameraMenu->deleteLater();
    }
    if (m_cameraMenuFrame)
        m_cameraMenuFrame->deleteLater();
    // The menu owns the frame through its widget action; both go with the next rebuild.
    m_cameraMenu = new CustomMenu();
    m_cameraMenuFrame = new FfMenu();
    auto* carrier = new QWidgetAction(m_cameraMenu);
    carrier->setDefaultWidget(m_cameraMenuFrame);

    const QStringList cameras = CameraManager::instance()->getCameras();
    if (cameras.isEmpty()) {
        RecordParameter::instance()->setCamerastream(false);
        m_ui->frameCamera->setEnabled(false);
        m_ui->btnCameraNotUse->show();
        m_ui->btnCamera->hide();
    } else {
        const QFontMetrics metrics(font());
        for (int index = 0; index < cameras.size(); ++index) {
            const QString& name = cameras.at(index);
            auto* entry = new QRadioButton(metrics.horizontalAdvance(name) > kCameraNameWidth
                    ? metrics.elidedText(name, Qt::ElideRight, kCameraNameWidth)
                    : name);
            entry->setProperty("Index", index);
            entry->setToolTip(name);
            m_cameraMenuFrame->addButton(entry);
            entry->setChecked(index == 0);
        }
        m_ui->frameCamera->setEnabled(true);
        m_ui->btnCameraNotUse->hide();
        m_ui->btnCamera->show();
    }
    m_cameraMenu->addAction(carrier);
    m_ui->btnCamera->setMenu(m_cameraMenu);
    connect(m_cameraMenuFrame, &FfMenu::buttonClicked, this, &MainWindow::onCameraMenu);
    connect(m_cameraMenuFrame, &FfMenu::manageClicked, this, &MainWindow::onCamerManager);
    m_cameraMenuFrame->setManagerBtnVisable(false);
}

void MainWindow::onCameraMenu(QAbstractButton* btn)
{
    if (m_cameraMenu)
        m_cameraMenu->hide();
    if (m_cameraDlg)
        m_cameraDlg->onCameraItemChanged(btn->toolTip());
}

void MainWindow::onCameraRedord()
{
    if (CameraManager::instance()->getCameras().isEmpty()) {
        if (m_noCameraMessage)
            return;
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
    if (m_snapshotDlg)
        return;
    DeviceManager* devices = DeviceManager::instance();
    const Permission_Result asked = devices->isPermissionScreenCapture();
    if (asked != Permission_Authorized)
        showPermissionsTips(Privacy_ScreenCapture, asked);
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
    closeCamera();
    hidePopupDialog();
    m_snapshotDlg = new DlgSnapshot(nullptr, false);
    connect(m_snapshotDlg, &QDialog::finished, this, &MainWindow::releaseSnapshot);
    connect(m_snapshotDlg, &DlgSnapshot::paintToScreen, this, &MainWindow::onPaintToScreen);
    connect(m_snapshotDlg, &DlgSnapshot::pictureSave, this, &MainWindow::onSaveSnapPic);
    m_snapshotDlg->show();
    m_snapshotDlg->hide();
    m_snapshotDlg->createImageCapture();
}

void MainWindow::releaseSnapshot()
{
    onShowRegionBox();
    if (m_frame && m_frame->isHidden())
        m_frame->show();
    forgetSnapshot();
}

void MainWindow::forgetSnapshot()
{
    // Called from the dialog's own signals: it goes once they have returned, and only once.
    if (m_snapshotDlg)
        std::exchange(m_snapshotDlg, nullptr)->deleteLater();
}

void MainWindow::onPaintToScreen(QImage img)
{
    auto* pinned = new DlgPaintToScreen(nullptr);
    pinned->setImg(img);
    connect(pinned, &QDialog::finished, this, &MainWindow::releasePaintToScreen);
    pinned->show();
}

void MainWindow::releasePaintToScreen()
{
    if (QObject* pinned = sender())
        pinned->deleteLater();
}

void MainWindow::onSaveSnapPic(QString filePath, QString)
{
    const QString name = QFileInfo(filePath).fileName();
    for (;;) {
        Log(kTag, 1, "show save dialog");
        QString chosen = Utils::getSnapshotPath();
        Utils::showNativeFileDialogSaveFile(
            chosen, name, tr("Save as..."), tr("png*jpg*jpeg*bmp*gif*tiff*png*jpeg*bmp*gif*tiff"));
        const bool cancelled = chosen.isEmpty() || chosen == QLatin1String(".");
        const QString folder = QFileInfo(chosen).absolutePath();
        if (!cancelled && !RyFileUtils::isFolderPathWritable(folder)) {
            Utils::showMacWindowMessage(MsgType_Info, nullptr,
                tr("\"%1\" is not writable, please select another one.").arg(folder), MsgButton_Ok);
            continue;
        }
        onShowRegionBox();
        if (m_frame && m_frame->isHidden())
            m_frame->show();
        forgetSnapshot();
        if (cancelled) {
            // Nothing was kept: the picture in the temporary folder would only take up space.
            QFile::remove(filePath);
            return;
        }
        if (!OSServiceUtils::moveFile(filePath, chosen)) {
            Utils::showMacWindowMessage(MsgType_Info, nullptr,
                tr("File exported to \"%1\" failed! Please select another one.").arg(folder), MsgButton_Ok);
            continue;
        }
        const QSize size = QImageReader(chosen).size();
        Utils::setSnapshotPath(folder);
        SignalsTransfer::instance()->addHistoryFile(chosen, HistoryFileType_Image,
            QString::asprintf("%d*%d", size.width(), size.height()), QString(),
            Utils::getSizeText(QFileInfo(chosen).size()));
        return;
    }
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
    m_ui->actionOptions->setEnabled(false);

    m_lockWindow = new DlgLockWindow(m_frame);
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
    return RecordingSession::instance()->controlBar();
}

void MainWindow::connectRecordingSession()
{
    RecordingSession* session = RecordingSession::instance();
    session->setHost(this);
    session->setPreviewRunner(&DlgVideoClip::previewRecording);
    session->setTaskStopRule([](qint64 seconds) { return TaskManage::instance()->needStopRecord(seconds); });
    SystemStatusBar* statusItem = SystemStatusBar::instance();
    connect(session, &RecordingSession::stateChanged, statusItem, &SystemStatusBar::showRecordingState);
    connect(session, &RecordingSession::savedUnattended, statusItem, &SystemStatusBar::announceSavedRecording);
    connect(session, &RecordingSession::completionDue, TaskManage::instance(),
        [](QWidget* parent, RecStopEvent event) { TaskManage::instance()->taskCompleted(parent, event); });
}

QWidget* MainWindow::frameWindow() const
{
    return m_frame;
}

void MainWindow::updateSources()
{
    reUpdateMainData();
}

bool MainWindow::canRecord()
{
    return onCheckCanRec();
}

bool MainWindow::confirmStart(bool byTask)
{
    RecordParameter* parameters = RecordParameter::instance();
    if (m_chooseWhat == RecWhat_Window && !windowsStillThere())
        return false;
    const bool recordsPicture = parameters->getVideoEnable() || parameters->isWindowRecord();
    if (recordsPicture && ProtectedPlayer::isRunning()) {
        ProtectedPlayer::showWarning();
        return false;
    }
    if (parameters->getSysAudioEnable() && !checkAudioDriver()) {
        m_ui->btnUseAudio->setBtnOnlyOff();
        onSetSysAudioEnable(false);
        // System sound may have been the only source.
        if (!onCheckCanRec()) {
            refuseWithoutSource();
            return false;
        }
    }
    if (!Settings::flag(SettingsKeys::kHotkeyRemind) && !byTask && !showHotkeyReminder()) {
        Log(kTag, 1, "start record cancel: the hotkey reminder was dismissed");
        return false;
    }
    // A recording kept after a failed save would go with the temporary folder: offer it first.
    return byTask || !m_frame || !m_frame->checkUnSaveFile();
}

void MainWindow::onBtnRecClicked()
{
    RecordingSession::instance()->start();
}

bool MainWindow::windowsStillThere()
{
    RecordParameter* parameters = RecordParameter::instance();
    const bool single = parameters->getWindowModle() == WindowModle_Single;
    if (WindowListManger::instance()->chechWindowVisible(parameters->getWindowList(), single)) {
        if (single)
            m_ui->btnUseCamera->setBtnChecked(false);
        return true;
    }
    parameters->setWindowList({});
    parameters->setVideoEnable(true);
    parameters->setWindowRecord(false);
    RyMessageBox box(m_frame);
    Utils::setTopWindowLevel(&box, false);
    box.setMsgTitle(RyProductInfo::productName());
    box.setIcon(RyMessageBox::Warning);
    box.setLabelInfo(tr(
        "If there is no valid window to record, please click Re-select to choose a valid window. Click Continue, the recording will start with the default settings."));
    box.setButtons(QDialogButtonBox::NoButton);
    box.addButton(tr("Re-select"), QDialogButtonBox::Ok);
    box.addButton(tr("Continue"), QDialogButtonBox::Cancel);
    box.setDefaultButton(QDialogButtonBox::Ok);
    if (box.exec() != QDialogButtonBox::Ok)
        return true;
    onWindowSelect();
    return false;
}

void MainWindow::refuseWithoutSource()
{
    QString text;
    if (TaskManage::instance()->m_bTaskRecording) {
        text = m_chooseWhat == RecWhat_Audio
            ? tr(
                "The microphone and speaker for the current audio recording are not enabled. It fails to start recording with Task Schedule. Please reconfigure!")
            : tr(
                "The current video recording settings are invalid. It fails to start recording with Task Schedule. Please reconfigure!");
    } else {
        Log(kTag, 1, "start record cancel: no source left without system sound");
        text = tr("System sound cannot be recorded and no other source is on. Please turn on a source to record.");
    }
    RyMessageBox::warning(m_frame, RyProductInfo::productName(), text, QDialogButtonBox::Ok, QDialogButtonBox::NoButton,
        QDialogButtonBox::Cancel);
}

bool MainWindow::showHotkeyReminder()
{
    m_reminderOpen = true;
    delete m_hotkeyMessage;
    m_hotkeyMessage = new DlgHotKeyMessage(m_frame);
    m_hotkeyMessage->setWindowTitle(RyProductInfo::productName());
    m_hotkeyEnable = false;
    QPointer<DlgHotKeyMessage> reminder(m_hotkeyMessage);
    reminder->showModal();
    const bool accepted = reminder->exec() == QDialog::Accepted;
    m_hotkeyEnable = true;
    Log("REC", 1, "DlgHotkeyMessage has been exited");
    m_reminderOpen = false;
    return accepted;
}

void MainWindow::prepare()
{
    ScreenRegion::instance()->hideRegionBox();
    RecordParameter* parameters = RecordParameter::instance();
    if (parameters->isHideTaskbar())
        OSServiceUtils::setDockHide(false);
    if (parameters->isHideDesktop())
        OSServiceUtils::setHideDesktopIcon(false);
    m_ui->actionOptions->setEnabled(false);
    hideForRecording();
}

void MainWindow::undoPreparation()
{
    m_ui->actionOptions->setEnabled(true);
    OSServiceUtils::setDockHide(true);
    OSServiceUtils::setHideDesktopIcon(true);
    if (m_frame)
        m_frame->show();
}

void MainWindow::hideForRecording()
{
    if (!isLockWindowOpen())
        storeFramePosAndHide();
}

void MainWindow::restoreAfterFailedStart(bool byTask)
{
    onShowRegionBox();
    if (byTask)
        returnFromTask();
}

void MainWindow::restoreAfterRecording(bool byTask)
{
    m_ui->recordHistory->onCheckDurationState(true);
    if (byTask)
        returnFromTask();
    if (!isLockWindowOpen()) {
        m_ui->actionOptions->setEnabled(true);
        if (m_frame)
            m_frame->showNormal();
        onShowRegionBox();
    }
}

void MainWindow::setPanelCovered(bool covered)
{
    onChildeDlgShow(!covered);
}

void MainWindow::reUpdateMainData()
{
    DeviceManager* devices = DeviceManager::instance();
    const bool task = TaskManage::instance()->m_bTaskRecording;
    const auto ensurePermission = [&](FfSwitchButton* source, Privacy_Setting kind, auto permission) {
        if (!source->isChecked())
            return;
        const Permission_Result asked = (devices->*permission)();
        if (asked == Permission_Authorized)
            return;
        if (!task) {
            DlgSetPermissions guide;
            guide.setMainWindow(m_frame);
            guide.setshowGuide(kind, asked == Permission_NotDetermined);
            guide.exec();
        }
        if ((devices->*permission)() != Permission_Authorized)
            source->setBtnChecked(false);
    };
    ensurePermission(m_ui->btnUseMic, Privacy_Microphone, &DeviceManager::isPermissionMicrophone);
    ensurePermission(m_ui->btnUseCamera, Privacy_Camera, &DeviceManager::isPermissionCamera);

    RecordParameter* parameters = RecordParameter::instance();
    parameters->setMicEnable(m_ui->btnUseMic->isChecked());
    parameters->setVideoEnable(m_ui->btnUseDisplay->isChecked());
    parameters->setCamerastream(m_ui->btnUseCamera->isChecked());
    parameters->setSysAudioEnable(m_ui->btnUseAudio->isChecked());
    ScreenRegion::instance()->hideRegionBox();
    const QRect stored = parameters->getVideoRect();
    if (m_ui->editWidth->value() != stored.width() || m_ui->editHeight->value() != stored.height())
        setCustomRegionBox(m_ui->editWidth->value(), m_ui->editHeight->value(), false);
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
    hidePopupDialog();
    onBtnRecClicked();
}

void MainWindow::onHotKeyPressed(int id)
{
    Log(kTag, 1, "onHotKeyPressed:%d", id);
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
    if (VideoRecCtlWdg* bar = controlBar())
        bar->pauseOrResume();
    else if (CameraDlg* recorder = cameraRecorder())
        recorder->pauseOrResume();
}

void MainWindow::onHotkeySnap()
{
    if (VideoRecCtlWdg* bar = controlBar())
        bar->onSnapshot();
    else if (CameraDlg* recorder = cameraRecorder())
        recorder->snapshot();
    else
        onBtnSnapshot();
}

void MainWindow::onHotkeyRecbar()
{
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
    if (m_chooseWhat == RecWhat_Video && camera->isEnabled())
        camera->setBtnChecked(!RecordParameter::instance()->getCamerastream());
}

void MainWindow::onShowOption()
{
    if (RecordParameter::instance()->isOnlyRecordCamera())
        return;
    onChildeDlgShow(false);
    delete m_hotkeyMessage;
    m_hotkeyMessage = nullptr;
    m_hotkeyEnable = false;
    m_ui->shortcutTool->showOptionDlg(SettingPage_Record);
}

void MainWindow::onShowHome()
{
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

bool MainWindow::enterTaskMode(int what)
{
    TaskManage* tasks = TaskManage::instance();
    if (what == RecWhat_Camera) {
        m_chooseWhat = RecWhat_Camera;
        m_previousWhat = RecWhat_None;
        m_ui->recordHistory->setChooseWhat(m_chooseWhat);
        hidePopupDialog();
        onCameraRedord();
        if (tasks->isOutOfDate()) {
            Log(kTag, 1, "Task start out of date");
            return false;
        }
        if (!cameraRecorder()) {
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
    hidePopupDialog();
    m_modeBeforeTask = m_chooseWhat;
    if (m_chooseWhat != what) {
        m_previousWhat = RecWhat_None;
        enterRecordingMode(RecWhat(what), what == RecWhat_Video ? tr("Video Recorder") : tr("Audio Recorder"));
    }
    if (tasks->isOutOfDate()) {
        Log(kTag, 1, "Task start out of date");
        return false;
    }
    return true;
}

void MainWindow::startCameraRecording()
{
    if (CameraDlg* recorder = cameraRecorder())
        recorder->on_btnRec_clicked();
}

void MainWindow::returnFromTask()
{
    if (m_modeBeforeTask == m_chooseWhat)
        return;
    if (m_modeBeforeTask == RecWhat_None) {
        onShowHome();
        m_ui->recordHistory->setChooseWhat(m_chooseWhat);
        return;
    }
    // The webcam recorder is a window of its own, which the task left alone.
    const QString name = recorderName(m_modeBeforeTask);
    if (!name.isEmpty())
        enterRecordingMode(RecWhat(m_modeBeforeTask), name);
}
