/*
 * Builds the frame around the recording panel and turns window events into calls on it. The
 * constructor moves the panel's central widget into the frame's layout, so the user sees the frame
 * while the logic stays in the panel, whose own window is kept hidden. Showing, closing or
 * minimising the frame brings up or hides the panel's region box. The always-in-front choice lives
 * in the settings, and checkUnSaveFile() changes the shared recording parameters for the length of
 * a preview.
 */
#include "MainWindowBase.h"

#include "Log.h"
#include "MainWindow.h"
#include "MainWindowBaseControl.h"
#include "RyDialogBase.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "SystemStatusBar.h"
#include "TitleTool.h"
#include "foundation/FeedBackDialog.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "foundation/windowLaval.h"
#include "library/DlgVideoClip.h"
#include "platform/framework/RyMessageBox.h"
#include "platform/framework/RyProductInfo.h"
#include "recorder/RecordParameter.h"
#include "scheduler/TaskManage.h"
#include "ui_MainWindowBase.h"
#include "ui_TitleTool.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {
// Skin changes and menu openings settle their layout first.
const int kSettleDelayMs = 10;

bool topMost()
{
    return Settings::flag(SettingsKeys::kTopMost);
}
// The webcam window's movie in the temporary folder.
const QString kCameraMovieName = QStringLiteral(".CaptureCamera.mov");

// Names the restored recording by what it is, whatever mode the panel shows now; restores the
// mode's flags when it goes.
class RestoredRecordingKind {
public:
    // The initialisers copy the three flags before the body overwrites them. A path ending in
    // .CaptureCamera.mov sets all three, another movie path sets video content and window
    // recording but not the camera flag, and an empty path, meaning sound, clears all three.
    explicit RestoredRecordingKind(const QString& moviePath)
        : m_parameters(RecordParameter::instance())
        , m_videoContent(m_parameters->isVideoContent())
        , m_onlyCamera(m_parameters->isOnlyRecordCamera())
        , m_windowRecord(m_parameters->isWindowRecord())
    {
        const bool movie = !moviePath.isEmpty();
        m_parameters->chooseVideoContent(movie);
        m_parameters->setOnlyRecordCamera(movie && QFileInfo(moviePath).fileName() == kCameraMovieName);
        m_parameters->setWindowRecord(movie);
    }
    ~RestoredRecordingKind()
    {
        m_parameters->setOnlyRecordCamera(m_onlyCamera);
        m_parameters->setWindowRecord(m_windowRecord);
        m_parameters->chooseVideoContent(m_videoContent);
    }
    RestoredRecordingKind(const RestoredRecordingKind&) = delete;
    RestoredRecordingKind& operator=(const RestoredRecordingKind&) = delete;

private:
    // Declared first because members are initialised in declaration order and the three flags
    // below are read through this pointer.
    RecordParameter* m_parameters;
    bool m_videoContent;
    bool m_onlyCamera;
    bool m_windowRecord;
};
} // namespace

MainWindowBase::MainWindowBase(QWidget* parent)
    : RyMainWindowBase(parent)
    , m_ui(std::make_unique<Ui::MainWindowBase>())
{
    m_ui->setupUi(this);

    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWindowFlags(frameFlags(topMost()));
    m_titleTool = std::make_unique<TitleTool>();

    auto* clientLayout = new QVBoxLayout(m_ui->ryMainWindowClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    clientLayout->addWidget(m_mainWindow->centralWidget());

    m_mainWindow->setVisible(false);
    m_mainWindow->setMainWindowBase(this);
    TaskManage::instance()->setMainWidBase(this);

    appendStandardMenus(m_mainWindow->menuBar());
    postCreateDerivedMainWindow(true, true, m_mainWindow->menuBar());
    setupDockClickHandler();
    if (QMenu* menu = applicationMenu()) {
        QAction* preferences = m_mainWindow->preferenceAction();
        menu->addAction(preferences);
        preferences->setMenuRole(QAction::PreferencesRole);
    }
    fillTitleBar();
    setRyCommonMainWindowInt(std::make_unique<MainWindowBaseControl>());
    m_mainWindow->initCore();
    SystemStatusBar* statusItem = SystemStatusBar::instance();
    // The preview dialog, below the item, hears the item's request on the hub.
    connect(statusItem, &SystemStatusBar::sigShowPreview, SignalsTransfer::instance(), &SignalsTransfer::toShowPreview);
    statusItem->setVisible(true);

    Utils::setTopWindowLevel(this, false);
    // The frame filters its own events, so eventFilter() sees WindowActivate before event() does.
    installEventFilter(this);
}

MainWindowBase::~MainWindowBase()
{
    // The panel first: its teardown ends the recording engine while the frame still stands.
    m_mainWindow.reset();
    m_titleTool.reset();
    m_ui.reset();
}

Qt::WindowFlags MainWindowBase::frameFlags(bool topMost)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (topMost)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void MainWindowBase::fillTitleBar()
{
    setCustomTitleContents(m_titleTool.get());
    Ui::TitleTool* title = m_titleTool->form();
    connect(title->btnFeedback, &QToolButton::clicked, this, &MainWindowBase::onFeedback);
    title->btnMiniBar->hide();
    connect(title->btnMiniBar, &QToolButton::clicked, this, &MainWindowBase::onShowMini);
    connect(title->btnTopHint, &QToolButton::clicked, this, &MainWindowBase::onTopHint);
    title->btnFeedback->setToolTip(tr("Feedback"));
    title->btnMiniBar->setToolTip(QString());
    title->btnTopHint->setToolTip(tr("Set/Cancel interface always in front"));
    title->btnTopHint->setChecked(topMost());
    connect(SystemStatusBar::instance(), &SystemStatusBar::sigShowMain, this, [this] { bringForward(); });
}

// The buttons hold text that is already translated, so changeEvent() calls this on LanguageChange
// to look the strings up again.
void MainWindowBase::retranslateTitleBar()
{
    Ui::TitleTool* title = m_titleTool->form();
    title->btnMiniBar->setToolTip(tr("Mini"));
    title->btnFeedback->setToolTip(tr("Feedback"));
    title->btnTopHint->setToolTip(tr("Set/Cancel interface always in front"));
}

void MainWindowBase::setupDockClickHandler()
{
    // The desktop has no launcher-click hook to install; a second start of the program reaches
    // dockIconClicked() instead.
    Log("MainWindowBase", 1, "no launcher click hook on this desktop; a second start brings the window forward");
}

void MainWindowBase::dockIconClicked()
{
    emit SignalsTransfer::instance()->dockIconClicked();
}

// Picks the frame when no popup dialog is counted, or the dialog when exactly one is executing.
// With two or more there is no clear target, so it returns null and changes nothing. A target that
// is already visible is returned untouched; raising it is left to the caller, as in
// onReopenRequested().
QWidget* MainWindowBase::bringForward()
{
    if (m_mainWindow->isLockWindowOpen() || m_mainWindow->hasControlBar())
        return nullptr;
    QWidget* target = nullptr;
    if (RyDialogBase::getPopupDialogCount() == 0) {
        target = this;
    } else {
        const QList<RyDialogBase*> dialogs = RyDialogBase::getAllExecDialogs();
        if (dialogs.size() == 1)
            target = dialogs.first();
    }
    if (target && (target->isHidden() || target->isMinimized()))
        target->showNormal();
    return target;
}

void MainWindowBase::onReopenRequested()
{
    dockIconClicked();
    if (QWidget* target = bringForward()) {
        target->raise();
        target->activateWindow();
    }
}

void MainWindowBase::setNormalIcon(const QString& path)
{
    m_normalIcon = path;
    SystemStatusBar::instance()->setNormalIcon(path);
}

void MainWindowBase::setPauseIcon(const QString& path)
{
    m_pauseIcon = path;
    SystemStatusBar::instance()->setPauseIcon(path);
}

void MainWindowBase::setRecordingIcon(const QString& list)
{
    m_recordingIcon = list;
    SystemStatusBar::instance()->setRecordingIcon(list);
}

QString MainWindowBase::appFontConf(const QString& language)
{
    Q_UNUSED(language)
    return QString();
}

bool MainWindowBase::fontExist(const QString& family)
{
    if (family.isEmpty())
        return false;
    const QStringList families = QFontDatabase().families();
    return families.contains(family, Qt::CaseInsensitive);
}

// The positions are saved before the base class applies the skin. They are loaded back from a
// timer, so updateComboBox() runs first and the layout has time to settle. The panel is the
// timer's context: if it is destroyed within the 10 ms, the call is dropped.
void MainWindowBase::on_changeSkin()
{
    m_mainWindow->onSaveFramePos();
    RyMainWindowBase::on_changeSkin();
    QTimer::singleShot(kSettleDelayMs, m_mainWindow.get(), &MainWindow::onLoadFramePos);
    m_mainWindow->updateComboBox();
}

void MainWindowBase::onFeedback()
{
    FeedBackDialog::showFeedBack(this);
}

void MainWindowBase::onFullScreenChanged(bool isFullScreen)
{
    Utils::setFullScreenChanged(this, isFullScreen);
}

void MainWindowBase::onDropdownShow() { }

void MainWindowBase::onDropdownHide() { }

void MainWindowBase::onMenuBtnClicked()
{
    QTimer::singleShot(kSettleDelayMs, this, &MainWindowBase::onDropdownShow);
}

void MainWindowBase::saveWindowPos()
{
    m_savedPos = pos();
}

// show(), hide() and showNormal() come through here. The move is made before the base call so the
// frame appears at the saved place. If (300, 200) was saved, the next change from hidden to shown
// uses it and empties m_savedPos; later showings leave the position alone until saveWindowPos()
// runs again.
void MainWindowBase::setVisible(bool visible)
{
    if (visible && isHidden() && m_savedPos) {
        move(*m_savedPos);
        m_savedPos.reset();
    }
    RyMainWindowBase::setVisible(visible);
}

void MainWindowBase::onShowMini() { }

// The new value is worked out before Settings::set(), because topMost() reads that same setting.
// Changing window flags hides a widget, so show() is needed afterwards; it also runs showEvent(),
// which brings the region box back. The button is set from the new value, so it agrees with the
// setting whatever its own click did to it.
void MainWindowBase::onTopHint()
{
    hide();
    const bool nowTopMost = !topMost();
    setWindowFlags(frameFlags(nowTopMost));
    Settings::set(SettingsKeys::kTopMost, nowTopMost);
    Utils::setTopWindowLevel(this, false);
    show();
    m_titleTool->form()->btnTopHint->setChecked(nowTopMost);
}

bool MainWindowBase::event(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates previous = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        Log("MainWindowBase", 1, "WindowStateChange: %d", static_cast<int>(previous));
        // oldState() is the state being left. Minimising a normal window gives WindowNoState and
        // hides the region box; restoring it gives WindowMinimized and does not.
        if (previous == Qt::WindowNoState)
            m_mainWindow->onHideRegionBox();
    }
    return RyMainWindowBase::event(event);
}

bool MainWindowBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::WindowActivate)
        windowLaval::instance()->onActiveAPP();
    return false;
}

void MainWindowBase::closeEvent(QCloseEvent* event)
{
    m_mainWindow->onHideRegionBox();
    // quit() asks the event loop to end and returns, so the event can still be accepted.
    QCoreApplication::quit();
    event->accept();
}

void MainWindowBase::showEvent(QShowEvent* event)
{
    RyMainWindowBase::showEvent(event);
    m_mainWindow->onShowRegionBox();
}

void MainWindowBase::changeEvent(QEvent* event)
{
    RyMainWindowBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        SystemStatusBar::instance()->changeLanguage();
        retranslateTitleBar();
    }
}

// While checkUnSaveFile() previews a webcam movie, the camera flag set for it makes this true as
// well.
bool MainWindowBase::isBusy() const
{
    RecordParameter* parameters = RecordParameter::instance();
    return parameters->m_bRecording || parameters->isOnlyRecordCamera() || TaskManage::instance()->isWaitTaskStart()
        || m_mainWindow->isLockWindowOpen();
}

// True tells the framework to leave its dialog closed; the update hook below answers by the same
// test.
bool MainWindowBase::derivedProcShowAboutDialog()
{
    if (!isBusy())
        return false;
    Log("MainWindowBase", 1, "derivedProcShowAboutDialog");
    return true;
}

bool MainWindowBase::derivedProcShowUpdateDialog(RyApplicationUpdate* update)
{
    Q_UNUSED(update)
    if (!isBusy())
        return false;
    Log("MainWindowBase", 1, "derivedProcShowUpdateDialog");
    return true;
}

// Looks for a movie first: the path in the settings must name an existing file. Sound is tried
// only when there is no such movie, so with both present the movie is offered. False means that
// nothing was found or that the answer was not Yes. After Yes the result is true even if the
// preview is rejected, and PanelRecordingHost::confirmStart() then gives up the new recording.
bool MainWindowBase::checkUnSaveFile()
{
    QString path = Settings::text(SettingsKeys::kOutputVideo);
    const bool movie = !path.isEmpty() && QFileInfo(path).isFile();
    if (!movie && !Utils::RestorreAudioTempFiles())
        return false;
    const int answer = RyMessageBox::warning(this, RyProductInfo::productName(),
        tr("An unsaved recording was detected. Restore it now?"), QDialogButtonBox::Yes | QDialogButtonBox::No,
        QDialogButtonBox::Yes, QDialogButtonBox::Cancel);
    if (answer != QDialogButtonBox::Yes)
        return false;
    Log("MainWindowBase", 1, "restore the unsaved recording %s", movie ? qUtf8Printable(path) : "of sound");
    // A sound recording is converted next to the recording's own temporary files.
    if (!movie)
        path = QDir(Utils::getRecorderTmpRoot())
                   .filePath(QLatin1Char('.') + RyProductInfo::productNativeName(QString()));
    // The frame stays hidden during the preview. The inner block destroys the preview first and
    // then kind, so the mode flags are back before show() makes showEvent() bring up the region
    // box.
    hide();
    {
        const RestoredRecordingKind kind(movie ? path : QString());
        DlgVideoClip preview(path, this, this, movie, false);
        preview.showModal();
        if (preview.exec() == QDialog::Accepted)
            emit SignalsTransfer::instance()->showHistory();
    }
    show();
    return true;
}
