/*
 * Turns the recording state into a tray icon, and clicks on that icon into signals. A state change
 * picks a still icon or starts a timer that steps through preloaded frames. A single click checks
 * whether the menu may open, sets its entries from RecordParameter and the stored flags, then
 * measures and places it; a double-click skips the menu and asks for one window. Button presses in
 * the menu's frame are passed on in the order the connections were made.
 */
#include "SystemStatusBar.h"

#include "FrmTrayMenu.h"
#include "foundation/Clock.h"
#include "foundation/HistoryFileUtils.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/widgets/CustomMenu.h"
#include "platform/framework/RyDialogBase.h"
#include "platform/framework/RyProductInfo.h"
#include "platform/logging/Log.h"
#include "recorder/RecordParameter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidgetAction>

namespace {
const char kTag[] = "SystemStatusBar";
const int kFrameIntervalMs = 1000;

const char kQuorvelBrand[] = "quorvel";
const char kQuorvelMark[] = "_quorvel";
// Serves as both the padding width and the insert position, so the insert point always lies within
// the padded name.
const int kQuorvelMarkAt = 10;

// Where the menu's top-left corner goes: under the item's rectangle, or at the pointer when the tray
// tells no rectangle, as X11 trays often do. A panel at the bottom or right edge of the screen would
// push the menu off screen, so it then opens above its anchor or shifts left.
QPoint menuPosition(const QRect& itemArea, const QSize& menuSize)
{
    const bool besideItem = itemArea.isValid();
    // A one-pixel rectangle at the pointer lets the placement below treat both cases alike.
    const QRect anchor = besideItem ? itemArea : QRect(QCursor::pos(), QSize(1, 1));
    QPoint topLeft = besideItem ? anchor.bottomLeft() : anchor.topLeft();
    // No screen contains the point when it falls outside all of them; the primary screen then
    // stands in.
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return topLeft;
    const QRect available = screen->availableGeometry();
    // QRect::bottom() is the last row inside, hence the + 1. With an available area of rows 0 to
    // 1055, an item at y 1056 that is 24 high and a menu 200 high, 1079 + 200 exceeds 1056, so the
    // menu's top becomes 1056 - 200 = 856.
    if (topLeft.y() + menuSize.height() > available.bottom() + 1)
        topLeft.setY(anchor.top() - menuSize.height());
    // With columns 0 to 1919 available and a menu 240 wide, the left edge goes no further right
    // than 1680.
    topLeft.setX(qBound(available.left(), topLeft.x(), available.right() + 1 - menuSize.width()));
    return topLeft;
}
} // namespace

QString adjustFileName(const QString& path, const QString& brand)
{
    if (brand != QLatin1String(kQuorvelBrand))
        return path;
    const QFileInfo file(path);
    // Padding never shortens a name: "icons/tray.png" becomes "icons/tray", six spaces and
    // "_quorvel", while the longer "icons/recording_01.png" is split after its tenth character
    // into "icons/recording__quorvel01".
    QString name = file.baseName().leftJustified(kQuorvelMarkAt, QLatin1Char(' '));
    name.insert(kQuorvelMarkAt, QLatin1String(kQuorvelMark));
    return file.path() + QLatin1Char('/') + name;
}

QString adjustFileName(const QString& path)
{
    return adjustFileName(path, RyProductInfo::brand());
}

SystemStatusBar::SystemStatusBar()
    : QSystemTrayIcon(nullptr)
    , m_menu(std::make_unique<CustomMenu>())
    , m_frameTimer(new QTimer(this))
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        Log(kTag, 1, "no tray host: the status item will not show");

    m_menu->setObjectName(QStringLiteral("SystemTrayMenu"));
    m_frame = new FrmTrayMenu(m_menu.get());
    m_frameAction = new QWidgetAction(m_menu.get());
    m_frameAction->setDefaultWidget(m_frame);
    m_menu->addAction(m_frameAction);
    m_separator = m_menu->addSeparator();
    m_floatPanelAction = new QAction(tr("Hide Float Panel"), m_menu.get());
    m_exitAction = new QAction(tr("Exit"), m_menu.get());
    m_menu->addAction(m_floatPanelAction);
    m_menu->addAction(m_exitAction);

    // The receivers rely on the order: a Start Recording click brings the main window forward
    // before the start request reaches it, and the menu closes after both have run.
    connect(this, &QSystemTrayIcon::activated, this, &SystemStatusBar::onActivated);
    connect(m_frame, &FrmTrayMenu::sigSnap, this, &SystemStatusBar::sigSnap);
    connect(m_frame, &FrmTrayMenu::sigStartOrStop, this, &SystemStatusBar::onFrameStartOrStop);
    connect(m_frame, &FrmTrayMenu::sigStartOrStop, this, &SystemStatusBar::sigStartOrStop);
    connect(m_frame, &FrmTrayMenu::sigPauseOrResume, this, &SystemStatusBar::sigPauseOrResume);
    // Settings and Home each raise the main window first and then forward their own request, so
    // the window is asked for before the page.
    connect(m_frame, &FrmTrayMenu::sigSetting, this, &SystemStatusBar::sigShowMain);
    connect(m_frame, &FrmTrayMenu::sigSetting, this, &SystemStatusBar::sigSetting);
    connect(m_frame, &FrmTrayMenu::sigHome, this, &SystemStatusBar::sigShowMain);
    connect(m_frame, &FrmTrayMenu::sigHome, this, &SystemStatusBar::sigHome);
    connect(m_frame, &FrmTrayMenu::sigSnap, m_menu.get(), &QMenu::hide);
    connect(m_frame, &FrmTrayMenu::sigStartOrStop, m_menu.get(), &QMenu::hide);
    connect(m_frame, &FrmTrayMenu::sigPauseOrResume, m_menu.get(), &QMenu::hide);
    connect(m_frame, &FrmTrayMenu::sigSetting, m_menu.get(), &QMenu::hide);
    connect(m_frame, &FrmTrayMenu::sigHome, m_menu.get(), &QMenu::hide);
    // The same signal goes out whether the entry reads Hide or Show; the receiver has to tell the
    // two apart by the panel's state.
    connect(m_floatPanelAction, &QAction::triggered, this, &SystemStatusBar::sigHide);
    // Exit has no signal of its own: it ends the event loop directly.
    connect(m_exitAction, &QAction::triggered, qApp, &QCoreApplication::quit);
    connect(m_frameTimer, &QTimer::timeout, this, &SystemStatusBar::onFrameTick);
    // Registered last, once the menu, frame and timer that the StatusItem calls use exist; the
    // destructor withdraws it before they go.
    setCurrent(this);
}

SystemStatusBar::~SystemStatusBar()
{
    setCurrent(nullptr);
}

void SystemStatusBar::announceSavedRecording()
{
    // value(0) gives a default entry when the list is empty, where at(0) would be out of range.
    const QString path = HistoryFileUtils::savefileHistroy().value(0).filePath;
    Log(kTag, 1, "recording saved to %s", qUtf8Printable(path));
    if (isVisible() && QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
        showMessage(
            RyProductInfo::productName(), tr("The recording was saved to %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    emit SignalsTransfer::instance()->showHistory();
}

// During a recording the next timer tick replaces this icon with an animation frame again.
void SystemStatusBar::setNormalIcon(const QString& path)
{
    m_normalIcon = path;
    showIcon(m_normalIcon);
}

void SystemStatusBar::setPauseIcon(const QString& path)
{
    m_pauseIcon = path;
}

void SystemStatusBar::setRecordingIcon(const QString& list)
{
    m_recordingIcon = list;
    m_recordingFrames.clear();
    // "a.png;;b.png" gives three frames, the middle one from an empty name. The pixmaps are loaded
    // here, so a tick reads no file.
    const QStringList parts = list.split(QLatin1Char(';'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString& part : parts)
        m_recordingFrames.append(QPixmap(adjustFileName(part)));
}

void SystemStatusBar::showRecordingState(RecordingState state)
{
    switch (state) {
    case RecordingState::Recording:
        setSysBarState(SysBar_Recording);
        break;
    case RecordingState::Paused:
        setSysBarState(SysBar_Paused);
        break;
    case RecordingState::Previewing:
        setSysBarState(SysBar_Preview);
        break;
    default:
        setSysBarState(SysBar_Normal);
        break;
    }
}

// The frame timer runs in the recording state alone. Each other state stops it before setting its
// still icon, or a later tick would overwrite that icon.
void SystemStatusBar::setSysBarState(SysBarState state)
{
    switch (state) {
    case SysBar_Preview:
    case SysBar_Paused:
        m_frameTimer->stop();
        showIcon(m_pauseIcon);
        break;
    case SysBar_Recording:
        m_frameTimer->start(kFrameIntervalMs);
        // The first frame at once: the tick would leave the icon of the last state for a second.
        if (!m_recordingFrames.isEmpty())
            setIcon(QIcon(m_recordingFrames.first()));
        break;
    case SysBar_Normal:
        m_frameTimer->stop();
        showIcon(m_normalIcon);
        break;
    }
}

void SystemStatusBar::setRecordInfo(const QString& time, const QString& size)
{
    m_frame->setRecordInfo(time, size);
}

void SystemStatusBar::setActionEnable(bool enable)
{
    m_actionEnable = enable;
    if (!enable)
        m_menu->hide();
}

void SystemStatusBar::setCanRec(bool canRecord)
{
    m_canRec = canRecord;
}

void SystemStatusBar::setHomeEnable(bool enable)
{
    m_homeEnable = enable;
}

void SystemStatusBar::setStopEnable(bool enable)
{
    // Takes effect on the frame at once, unlike the can-record and home flags, which wait for
    // refreshMenu().
    m_frame->setStopEnable(enable);
}

void SystemStatusBar::changeLanguage()
{
    // The float panel entry needs no new text here, because refreshMenu() sets it each time it
    // shows that entry.
    m_exitAction->setText(tr("Exit"));
}

void SystemStatusBar::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    // Linux trays open an item's menu on a right click, so it opens the menu as a left click does.
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::Context:
        onClicked();
        break;
    case QSystemTrayIcon::DoubleClick:
        onDoubleClicked();
        break;
    default:
        break;
    }
}

void SystemStatusBar::onClicked()
{
    const RecordParameter* parameter = RecordParameter::instance();
    // An open popup blocks the menu while idle but not during a recording, so the controls stay
    // within reach. The next test still refuses the click when actions are disabled or a preview
    // is open.
    if (RyDialogBase::getPopupDialogCount() != 0 && !parameter->m_bPreviewing && !parameter->m_bRecording)
        return;
    if (!m_actionEnable || parameter->m_bPreviewing)
        return;
    // Must come before showMenu(), which sizes the menu by the entries visible at that moment.
    refreshMenu();
    showMenu();
}

void SystemStatusBar::onDoubleClicked()
{
    // The order sets the priority: an open preview wins over everything, and camera-only mode
    // leads to the camera window even while recording.
    const RecordParameter* parameter = RecordParameter::instance();
    if (parameter->m_bPreviewing)
        emit sigShowPreview();
    else if (parameter->isOnlyRecordCamera())
        emit sigShowCamera();
    else if (parameter->m_bRecording)
        emit sigShowRecBar();
    else
        emit sigShowMain();
}

void SystemStatusBar::onFrameStartOrStop()
{
    // Runs before the request itself is forwarded, so m_bRecording still holds the state from
    // before the click. Stopping an ordinary recording therefore raises no window, while
    // camera-only mode raises the camera window for both start and stop.
    const RecordParameter* parameter = RecordParameter::instance();
    if (parameter->isOnlyRecordCamera())
        emit sigShowCamera();
    else if (!parameter->m_bRecording)
        emit sigShowMain();
}

void SystemStatusBar::onFrameTick()
{
    // Also keeps the remainder below from dividing by zero.
    if (m_recordingFrames.isEmpty())
        return;
    // The frame follows the clock's second, with no counter to reset: with four frames, second 7
    // shows frame 3 and second 8 shows frame 0.
    const int index = Clock::now().time().second() % m_recordingFrames.size();
    setIcon(QIcon(m_recordingFrames.at(index)));
}

void SystemStatusBar::refreshMenu()
{
    const RecordParameter* parameter = RecordParameter::instance();
    // Everything is hidden first, so each branch below only has to reveal what belongs to its
    // state and nothing lingers from the last opening.
    m_floatPanelAction->setVisible(false);
    m_exitAction->setVisible(false);
    m_frame->setVisible(false);
    m_frameAction->setVisible(false);
    m_separator->setVisible(false);
    if (!parameter->m_bPreviewing) {
        m_frameAction->setVisible(true);
        m_frame->setVisible(true);
        m_separator->setVisible(true);
        m_exitAction->setVisible(true);
    }

    if (!parameter->m_bRecording) {
        m_frame->initNormal();
        // Camera-only mode may always start, whatever m_canRec says.
        if (parameter->isOnlyRecordCamera()) {
            m_frame->setRecEnable(true);
            m_frame->setOtherEnable(false);
            return;
        }
        // The can-record flag speaks of a chosen mode; on the home page none is chosen yet.
        m_frame->setRecEnable(!m_homeEnable || m_canRec);
        m_frame->setOtherEnable(true);
        m_frame->setHomeEnable(m_homeEnable);
        return;
    }

    // Undoes the reveal above: Exit is not offered while a recording runs.
    m_exitAction->setVisible(false);
    m_frame->initRecording();
    m_frame->initPasuing(parameter->m_bPaused);
    // Returns before the float panel entry is revealed, so camera-only recordings do not offer it.
    if (parameter->isOnlyRecordCamera()) {
        m_frame->setSnapshotEnabled(true);
        return;
    }
    m_floatPanelAction->setText(parameter->m_bBarHidden ? tr("Show Float Panel") : tr("Hide Float Panel"));
    m_floatPanelAction->setVisible(true);
    m_frame->setSnapshotEnabled(parameter->getVideoEnable() || parameter->isWindowRecord());
}

void SystemStatusBar::showMenu()
{
    // The size has to be current before menuPosition() uses it, as the visible entries may just
    // have changed.
    m_menu->adjustSize();
    m_menu->move(menuPosition(geometry(), m_menu->size()));
    // QMenu emits this from popup() and exec() but not from show(), so it is sent by hand for its
    // listeners.
    emit m_menu->aboutToShow();
    m_menu->show();
    m_menu->activateWindow();
}

void SystemStatusBar::showIcon(const QString& path)
{
    // A file that cannot be loaded gives a null pixmap, and so an empty icon rather than an error.
    setIcon(QIcon(QPixmap(adjustFileName(path))));
}
