/*
 * Runs a small always-on-top control panel that slides out of sight behind a screen edge and
 * leaves a tab there as a handle. Dragging the panel over an edge sets m_mayDock; a timer then
 * compares the pointer with the panel or its tab and queues a slide out when the pointer leaves
 * and a slide in when it returns. The end of each slide shows or hides the tab. Buttons and menus
 * only emit signals, and the owner acts on them.
 */
#include "FfFloatWindow.h"

#include "foundation/Utils.h"
#include "foundation/widgets/CustomMenu.h"
#include "foundation/widgets/DlgPaintToScreen.h"
#include "ui_FfFloatWindow.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QRadioButton>
#include <QWidgetAction>

namespace {
const int kTrackingMs = 50;
const int kSlideMs = 100;
// How far the panel must cross an edge before it slides away: a panel merely touching the edge
// stays where the user put it.
const int kLeftDockPixels = 13;
const int kRightDockPixels = 15;
const int kTopDockPixels = 12;
const int kBottomDockPixels = 12;
// The tab's border around its picture, where its shadow shows (as DlgPaintToScreen draws it).
const int kTabBorder = 18;
// The share of the tab left outside the screen.
const float kTabOutside = 0.25f;
const char* const kIndexProperty = "Index";
const int kOffIndex = -1;

// The tab's place is truncated toward zero, not rounded.
int truncated(float value)
{
    return static_cast<int>(value);
}
} // namespace

// Works out where the panel hides and where its tab goes, or nothing when no edge is crossed far
// enough. With the screen's left at 0, a panel at x -12 stays, while one at -20 that is 300 wide
// hides at -320, and an 80-pixel tab is put at -20, a quarter of it outside. The edges are tried
// left, right, top, bottom, so a panel in a corner goes to the side.
std::optional<FloatWindowDock> floatWindowDock(
    const QRect& panel, const QRect& screen, const QPoint& showPos, const QSize& tabSize, const QPoint& tabOffset)
{
    const float tabWidth = float(tabSize.width());
    const float tabHeight = float(tabSize.height());
    if (panel.left() <= screen.left() - kLeftDockPixels) {
        return FloatWindowDock { QPoint(showPos.x() - panel.width(), showPos.y()),
            QPoint(truncated(screen.left() - tabWidth * kTabOutside), showPos.y() + tabOffset.y()) };
    }
    if (panel.right() >= screen.right() + kRightDockPixels) {
        return FloatWindowDock { QPoint(showPos.x() + panel.width(), showPos.y()),
            QPoint(truncated(screen.right() - tabWidth * (1.0f - kTabOutside)), showPos.y() + tabOffset.y()) };
    }
    if (panel.top() <= screen.top() - kTopDockPixels) {
        return FloatWindowDock { QPoint(showPos.x(), showPos.y() - panel.height()),
            QPoint(showPos.x() + tabOffset.x(), truncated(screen.top() - tabHeight * kTabOutside)) };
    }
    if (panel.bottom() >= screen.bottom() + kBottomDockPixels) {
        return FloatWindowDock { QPoint(showPos.x(), showPos.y() + panel.height()),
            QPoint(showPos.x() + tabOffset.x(), truncated(screen.bottom() - tabHeight * (1.0f - kTabOutside))) };
    }
    return std::nullopt;
}

// Deletion waits for the event loop, so an object can be let go from inside one of its own
// handlers.
void FfFloatWindow::DeleteLater::operator()(QObject* object) const
{
    object->deleteLater();
}

FfFloatWindow::FfFloatWindow(QWidget* parent)
    // Past the window manager: window managers keep part of a window on the screen, and the panel
    // must go out of sight behind the edge.
    : RyWidgetBase(parent,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
            | Qt::X11BypassWindowManagerHint)
    , m_ui(std::make_unique<Ui::FfFloatWindow>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    Utils::setTopWindowLevel(this, true);
    // The owner decides which of each ON and OFF pair shows; the panel starts with the ON ones.
    m_ui->btnMoniterOff->hide();
    m_ui->btnCameraOff->hide();
    m_ui->btnSpeakerOff->hide();
    m_ui->btnMicrophoneOff->hide();

    // The menus come before the connections below, which use m_actShowMain and the menu of
    // btnMoniter.
    buildPanelMenu();
    buildDeviceMenu(m_ui->btnMoniter, QStringLiteral("miniMoniterMenu"), m_moniterEntries);
    buildDeviceMenu(m_ui->btnCamera, QStringLiteral("miniCameraMenu"), m_cameraEntries);
    connect(m_ui->btnMoniter->menu(), &QMenu::triggered, this, &FfFloatWindow::actionTriggeredFromFloatWindow);

    connect(m_ui->btnStart, &QToolButton::clicked, this, &FfFloatWindow::start);
    connect(m_ui->btnbackToMainWin, &QToolButton::clicked, m_actShowMain, &QAction::trigger);
    connect(m_ui->btnOptions, &QToolButton::clicked, this, &FfFloatWindow::showOptions);
    connect(m_ui->btnSnapshot, &QToolButton::clicked, this, &FfFloatWindow::snapshot);
    // Each button stands for the present state and its click asks for the opposite one: the ON
    // button sends false, the OFF button true.
    connect(m_ui->btnSpeaker, &QToolButton::clicked, this, [this] { emit speakerChanged(false); });
    connect(m_ui->btnSpeakerOff, &QToolButton::clicked, this, [this] { emit speakerChanged(true); });
    connect(m_ui->btnMicrophone, &QToolButton::clicked, this, [this] { emit microphonerChanged(false); });
    connect(m_ui->btnMicrophoneOff, &QToolButton::clicked, this, [this] { emit microphonerChanged(true); });
    connect(m_ui->btnMoniter, &QToolButton::clicked, this, [this] { openDeviceMenu(m_ui->btnMoniter); });
    connect(m_ui->btnCamera, &QToolButton::clicked, this, [this] { openDeviceMenu(m_ui->btnCamera); });
    m_ui->btnMoniter->installEventFilter(this);
    m_ui->btnCamera->installEventFilter(this);

    connect(this, &FfFloatWindow::mouseMove, this, &FfFloatWindow::startNextSlide);
    // The finished slides go only once the whole queue has run, so none is deleted while it runs.
    connect(&m_slides, &QAbstractAnimation::finished, &m_slides, &QAnimationGroup::clear);

    postCreateDerivedWidget(false, false, nullptr);
    m_trackingTimer.start(kTrackingMs, Qt::CoarseTimer, this);
}

FfFloatWindow::~FfFloatWindow() = default;

// The actions start without text; translatePanelMenu fills it in, here and again after a language
// change.
void FfFloatWindow::buildPanelMenu()
{
    m_panelMenu = new CustomMenu(this);
    m_actStart = m_panelMenu->addAction(QString(), this, &FfFloatWindow::start);
    m_actShowMain = m_panelMenu->addAction(QString(), this, [this] {
        hide();
        emit showMain();
    });
    m_actTask = m_panelMenu->addAction(QString(), this, &FfFloatWindow::taskTriggered);
    translatePanelMenu();
}

// Gives the button a menu holding just the OFF entry, marked with index -1. The widget action owns
// the radio button, while entries keeps a pointer to it for changeLanguage.
void FfFloatWindow::buildDeviceMenu(QToolButton* button, const QString& objectName, QVector<QRadioButton*>& entries)
{
    auto* menu = new CustomMenu(button);
    menu->setObjectName(objectName);
    auto* off = new QRadioButton(tr("OFF"));
    off->setProperty(kIndexProperty, kOffIndex);
    auto* carrier = new QWidgetAction(menu);
    carrier->setDefaultWidget(off);
    menu->addAction(carrier);
    entries.append(off);
    connect(off, &QRadioButton::clicked, this, [this, button, off] { onEntryChosen(button, off); });
    button->setMenu(menu);
}

void FfFloatWindow::translatePanelMenu()
{
    m_actStart->setText(tr("Start recording"));
    m_actShowMain->setText(tr("Show main interface"));
    m_actTask->setText(tr("Task schedule"));
}

// Keeps the menu's start action and the start button in step, as both emit start.
void FfFloatWindow::setCanStart(bool canStart)
{
    m_actStart->setEnabled(canStart);
    m_ui->btnStart->setEnabled(canStart);
}

void FfFloatWindow::setMainwindow(MainWindow* mainWindow)
{
    m_mainWindow = mainWindow;
}

void FfFloatWindow::changeLanguage()
{
    m_ui->retranslateUi(this);
    translatePanelMenu();
    for (QRadioButton* entry : m_moniterEntries + m_cameraEntries) {
        // Only OFF is a translated word here; entries with another index keep their text.
        if (entry->property(kIndexProperty).toInt() == kOffIndex)
            entry->setText(tr("OFF"));
    }
}

void FfFloatWindow::openDeviceMenu(QToolButton* button)
{
    // The click has already flipped the button, whose checked state means that the device is on,
    // so the flip is undone. This must come before showMenu(), which returns only after the menu
    // has closed and would otherwise let the undo overwrite the user's choice.
    button->setChecked(!button->isChecked());
    button->showMenu();
}

// Despite their names, switchOffMoniter and switchOffCamera carry true for on. Choosing camera
// index 1 emits switchOffCamera(true) and then changeCamera(1); OFF emits switchOffCamera(false)
// alone.
void FfFloatWindow::onEntryChosen(QToolButton* button, QRadioButton* entry)
{
    // A click on a widget inside a menu does not close the menu by itself.
    button->menu()->hide();
    const int index = entry->property(kIndexProperty).toInt();
    const bool on = index != kOffIndex;
    button->setChecked(on);
    const bool moniter = button == m_ui->btnMoniter;
    if (moniter)
        emit switchOffMoniter(on);
    else
        emit switchOffCamera(on);
    if (!on)
        return;
    if (moniter)
        emit changeMoniter(index);
    else
        emit changeCamera(index);
}

// Writes the text just before the tool tip is shown, so it matches the button's state at that
// moment. The event is passed on, since the normal handling displays the tip.
bool FfFloatWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        if (watched == m_ui->btnMoniter)
            m_ui->btnMoniter->setToolTip(m_ui->btnMoniter->isChecked() ? tr("Display (ON)") : tr("Display (OFF)"));
        else if (watched == m_ui->btnCamera)
            m_ui->btnCamera->setToolTip(m_ui->btnCamera->isChecked() ? tr("Webcam (ON)") : tr("Webcam (OFF)"));
    }
    return RyWidgetBase::eventFilter(watched, event);
}

void FfFloatWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_trackingTimer.timerId())
        track();
    else
        RyWidgetBase::timerEvent(event);
}

void FfFloatWindow::track()
{
    // A hidden panel has nothing to slide.
    if (!isVisible())
        return;
    const QPoint pointer = QCursor::pos();
    // While the tab is visible the panel is off the screen, so the tab is the place that the
    // pointer has to reach.
    m_pointerInside
        = m_tab && m_tab->isVisible() ? m_tab->geometry().contains(pointer) : frameGeometry().contains(pointer);
    // The group is emptied only when it finishes, so a non-zero count means that a slide is still
    // under way.
    if (m_slides.animationCount() != 0)
        return;
    if (m_pointerInside && m_docked) {
        m_docked = false;
        slideIn();
    } else if (!m_pointerInside && !m_docked && !anyMenuOpen()) {
        // Set whether or not slideOut starts a slide: the flag says that the attempt for this
        // departure of the pointer was made. The next attempt needs the pointer to come back
        // first.
        m_docked = true;
        slideOut();
    }
}

// A menu reaches beyond the panel, so a pointer on it counts as outside; without this check the
// panel would slide away under its open menu. Buttons without a menu give null.
bool FfFloatWindow::anyMenuOpen() const
{
    const auto open = [](const QMenu* menu) { return menu && menu->isVisible(); };
    return open(m_panelMenu) || open(m_ui->btnPersetMenu->menu()) || open(m_ui->btnMoniter->menu())
        || open(m_ui->btnCamera->menu());
}

// Starts the slide behind an edge and reports whether there was one to go to.
bool FfFloatWindow::slideOut()
{
    if (!m_mayDock || m_pressed)
        return false;
    // Cleared first and set again only when an edge is found, so a panel that barely crosses an
    // edge is not measured again until the next drag. It then stays set, which lets slideIn run
    // and lets the panel slide out again when the pointer leaves.
    m_mayDock = false;
    const QPoint showPos = pos();
    // Without a tab the size is invalid, but the tab position computed from it is not stored.
    const QSize tabSize = m_tab ? m_tab->size() : QSize();
    const std::optional<FloatWindowDock> dock = floatWindowDock(
        frameGeometry(), Utils::screenGeometry(), showPos, tabSize, QPoint(m_hoverImgOffsetX, m_hoverImgOffsetY));
    if (!dock)
        return false;
    m_mayDock = true;
    m_showPos = showPos;
    m_hidePos = dock->hidePos;
    if (m_tab)
        m_tabPos = dock->tabPos;
    queueSlide(m_hidePos, false);
    return true;
}

void FfFloatWindow::slideIn()
{
    if (m_pressed || !m_mayDock)
        return;
    queueSlide(m_showPos, true);
}

// The group takes ownership of the slide. Emitting mouseMove runs startNextSlide, which starts the
// group unless it is already running. A slide out starts from m_showPos, a slide in from wherever
// the panel is.
void FfFloatWindow::queueSlide(const QPoint& to, bool slidesIn)
{
    auto* slide = new QPropertyAnimation(this, "pos");
    slide->setStartValue(slidesIn ? pos() : m_showPos);
    slide->setEndValue(to);
    slide->setDuration(kSlideMs);
    slide->setEasingCurve(QEasingCurve::Linear);
    connect(slide, &QAbstractAnimation::finished, this, [this, slidesIn] { onSlideFinished(slidesIn); });
    m_slides.addAnimation(slide);
    emit mouseMove();
}

void FfFloatWindow::startNextSlide()
{
    if (m_slides.state() != QAbstractAnimation::Running)
        m_slides.start();
}

// Places the tab and shows it after a slide out, or hides it after a slide in. Hiding the panel
// during a slide drops the tab, hence the null check.
void FfFloatWindow::onSlideFinished(bool slidIn)
{
    if (!m_tab)
        return;
    // Placed by its state rather than toggled: a slide that ends where the last one did must not
    // hide the tab of a panel that is out of sight.
    m_tab->setGeometry(QRect(m_tabPos, m_halfPic.size() + QSize(kTabBorder, kTabBorder)));
    m_tab->setVisible(!slidIn);
}

void FfFloatWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // The distance from the panel's corner to the pointer is kept during the drag: pressed at
        // (510, 310) on a panel at (500, 300), a pointer at (600, 400) puts the panel at (590,
        // 390).
        m_dragOffset = event->globalPos() - pos();
    } else if (event->button() == Qt::RightButton) {
        m_panelMenu->exec(event->globalPos());
    }
    RyWidgetBase::mousePressEvent(event);
}

void FfFloatWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed)
        move(event->globalPos() - m_dragOffset);
    RyWidgetBase::mouseMoveEvent(event);
}

void FfFloatWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    RyWidgetBase::mouseReleaseEvent(event);
}

void FfFloatWindow::moveEvent(QMoveEvent* event)
{
    // Only a drag by the user decides this. The slides move the panel too, and would otherwise
    // change the flag on their way.
    if (m_pressed)
        m_mayDock = !Utils::screenGeometry().contains(frameGeometry());
    RyWidgetBase::moveEvent(event);
}

void FfFloatWindow::showEvent(QShowEvent* event)
{
    // Built anew for each showing, because hideEvent drops it.
    if (!m_tab) {
        m_tab.reset(new DlgPaintToScreen(nullptr));
        m_tab->setImg(m_halfPic);
        m_tab->setShadowImg(m_halfPicShadow);
        m_tab->setShowClose(false);
        // The tab is a handle, not a picture to resize.
        m_tab->setSizeGripEnabled(false);
    }
    // A docked panel was hidden at its place off the screen, so it goes back to m_showPos first:
    // slideOut measures the edges from there and saves that position as the one to return to.
    if (!m_showPos.isNull()) {
        move(m_showPos);
        // Out of sight is docked: the next tracking tick must not slide it out a second time.
        if (slideOut())
            m_docked = true;
    }
    RyWidgetBase::showEvent(event);
}

// The tab is a window without a parent, so hiding the panel would leave it on the screen.
void FfFloatWindow::hideEvent(QHideEvent* event)
{
    if (m_tab) {
        m_tab->close();
        m_tab.reset();
    }
    RyWidgetBase::hideEvent(event);
}
