/*
 * Exercises the floating control panel: the pure rule that decides when and where it docks at a
 * screen edge, the sliding out and back with its small tab, its menus, and the signals its
 * controls emit. Mouse events are sent straight to the panel while the real pointer is moved
 * along, because the panel tracks the pointer on a timer. The sliding tests therefore wait for
 * positions instead of expecting them at once. A new panel is built for each test and data row,
 * and cleanup waits until its tab has gone.
 */
#include "app/AppStartup.h"
#include "recorder/FfFloatWindow.h"
#include "recorder/FloatWindowTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// Clear of the left and top edges, so a new panel does not start out docked.
const QPoint kShownAt(100, 100);
// A point of the panel's background, away from its buttons.
const QPoint kGrab(5, 4);
// Long enough for several tracking ticks.
const int kSomeTicksMs = 250;

void sendMouse(QWidget* panel, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons)
{
    // A move names no button of its own and reports only the held ones. For a release the caller
    // passes no held buttons, as Qt does once the last one is up.
    QMouseEvent event(type, panel->mapFromGlobal(global), global,
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(panel, &event);
}

// Drags the panel by its background so that its top-left corner lands on topLeft, the pointer
// going along as a user's would.
void dragTo(QWidget* panel, const QPoint& topLeft)
{
    // The grab offset is added at both ends, so it cancels out: from (100, 100) to (-13, 100) the
    // events run from (105, 104) to (-8, 104), and the panel moves by exactly (-113, 0).
    const QPoint from = panel->pos() + kGrab;
    const QPoint to = topLeft + kGrab;
    QCursor::setPos(from);
    sendMouse(panel, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The pointer moves before the event is sent, so code that reads QCursor while handling it
    // does not see the old place.
    QCursor::setPos(to);
    sendMouse(panel, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(panel, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QMenu* panelMenu(FfFloatWindow* panel)
{
    for (QMenu* menu : panel->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            // The panel has several menus; this one is recognised by an entry that is looked up by
            // its English text.
            if (action->text() == QLatin1String("Task schedule"))
                return menu;
        }
    }
    return nullptr;
}

QAction* panelMenuEntry(FfFloatWindow* panel, const QString& text)
{
    QMenu* menu = panelMenu(panel);
    // Without a panel menu the loop runs over an empty list and the result is null, which callers
    // check.
    for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QRadioButton* offEntry(QMenu* menu)
{
    for (QRadioButton* entry : menu->findChildren<QRadioButton*>()) {
        // The off entry carries index -1. An entry without the property would read as 0 and is not
        // mistaken for it.
        if (entry->property("Index").toInt() == -1)
            return entry;
    }
    return nullptr;
}
} // namespace

class TstFfFloatWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dockingRule_data();
    void dockingRule();
    void showingADockedPanelDocksItOnce();
    void openMenusKeepThePanelOut_data();
    void openMenusKeepThePanelOut();
    void offEntrySwitchesOffOncePerClick_data();
    void offEntrySwitchesOffOncePerClick();
    void deviceButtonKeepsItsStateAndOpensItsMenu_data();
    void deviceButtonKeepsItsStateAndOpensItsMenu();
    void canStartGatesBothStarts();
    void deviceTooltipsFollowTheState_data();
    void deviceTooltipsFollowTheState();
    void controlsEmitTheirSignals_data();
    void controlsEmitTheirSignals();

private:
    QToolButton* button(const QString& name) const { return m_panel->findChild<QToolButton*>(name); }
    // Drags the shown panel 13 pixels past the left edge and moves the pointer away: it slides out.
    void dockLeft();
    // A docked panel is pushed out by its full width from where it was dropped, not from the edge:
    // at -13 with a width of 200 it would end at -213.
    QPoint hiddenLeft() const { return QPoint(-13 - m_panel->width(), kShownAt.y()); }

    std::unique_ptr<FfFloatWindow> m_panel;
};

void TstFfFloatWindow::initTestCase()
{
    // Resources are registered by hand, which Qt requires when they are linked from a static
    // library, and before the skin that may draw on them.
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
    // QSignalSpy can record only arguments whose types are known to the meta-type system.
    qRegisterMetaType<QAction*>();
}

void TstFfFloatWindow::init()
{
    m_panel = std::make_unique<FfFloatWindow>();
    m_panel->move(kShownAt);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    // Guards the drags: if a button lay under the grab point, the press would belong to the button
    // in real use.
    QVERIFY(!qobject_cast<QAbstractButton*>(m_panel->childAt(kGrab)));
}

void TstFfFloatWindow::cleanup()
{
    m_panel.reset();
    // The tab may outlive the panel for a moment. Without the wait the next test could find the
    // old one.
    QTRY_VERIFY(!findTab());
}

void TstFfFloatWindow::dockLeft()
{
    QCursor::setPos(m_panel->geometry().center());
    dragTo(m_panel.get(), QPoint(-13, kShownAt.y()));
    // The drop position must be exact, since the later checks compare against it and 13 is just
    // past the docking limit.
    QCOMPARE(m_panel->pos(), QPoint(-13, kShownAt.y()));
    QCursor::setPos(700, 500);
}

// The panel docks once it is far enough past an edge, and the limits differ by edge: 13 pixels on
// the left, 15 on the right, 12 at top and bottom. It then hides by its own width or height, and
// the tab stays three quarters visible, with its offset applied along the edge only.
void TstFfFloatWindow::dockingRule_data()
{
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<bool>("docks");
    QTest::addColumn<QPoint>("hidePos");
    QTest::addColumn<QPoint>("tabPos");

    // A 200 x 100 panel on a 1920 x 1080 screen, a 50 x 50 tab offset by (20, 30) along the edge.
    const auto at = [](int x, int y) { return QRect(x, y, 200, 100); };
    // The rows come in pairs, the last position that stays and the first that docks, so a limit
    // moved by one pixel fails.
    QTest::newRow("12 past the left edge stays") << at(-12, 300) << false << QPoint() << QPoint();
    // -50 / 4 = -12.5, truncated toward zero.
    QTest::newRow("13 past the left edge") << at(-13, 300) << true << QPoint(-213, 300) << QPoint(-12, 330);
    QTest::newRow("14 past the right edge stays") << at(1734, 300) << false << QPoint() << QPoint();
    // 1919 - 37.5 = 1881.5.
    QTest::newRow("15 past the right edge") << at(1735, 300) << true << QPoint(1935, 300) << QPoint(1881, 330);
    QTest::newRow("11 past the top stays") << at(500, -11) << false << QPoint() << QPoint();
    // Hidden, the panel is 100 higher, at -112. The tab takes the x offset, 500 + 20 = 520, and
    // not the y offset.
    QTest::newRow("12 past the top") << at(500, -12) << true << QPoint(500, -112) << QPoint(520, -12);
    QTest::newRow("11 past the bottom stays") << at(500, 991) << false << QPoint() << QPoint();
    // 1079 - 37.5 = 1041.5.
    QTest::newRow("12 past the bottom") << at(500, 992) << true << QPoint(500, 1092) << QPoint(520, 1041);
    // In a corner the left or right edge wins over the top or bottom one, so the panel slides
    // sideways and the tab's y is -12 + 30 = 18.
    QTest::newRow("left before top") << at(-13, -12) << true << QPoint(-213, -12) << QPoint(-12, 18);
    QTest::newRow("left before bottom") << at(-13, 992) << true << QPoint(-213, 992) << QPoint(-12, 1022);
    QTest::newRow("right before top") << at(1735, -12) << true << QPoint(1935, -12) << QPoint(1881, 18);
    QTest::newRow("right before bottom") << at(1735, 992) << true << QPoint(1935, 992) << QPoint(1881, 1022);
    // These panels are larger than the screen and pass two opposite edges at once; top wins over
    // bottom, and left over right.
    QTest::newRow("top before bottom") << QRect(500, -12, 200, 1200) << true << QPoint(500, -1212) << QPoint(520, -12);
    QTest::newRow("left before right") << QRect(-13, 300, 2000, 100) << true << QPoint(-2013, 300) << QPoint(-12, 330);
}

void TstFfFloatWindow::dockingRule()
{
    QFETCH(QRect, panel);
    QFETCH(bool, docks);
    QFETCH(QPoint, hidePos);
    QFETCH(QPoint, tabPos);

    const std::optional<FloatWindowDock> dock
        = floatWindowDock(panel, QRect(0, 0, 1920, 1080), panel.topLeft(), QSize(50, 50), QPoint(20, 30));
    QCOMPARE(dock.has_value(), docks);
    // Rows that stay have no positions to compare, and their null points are only fillers.
    if (!dock)
        return;
    QCOMPARE(dock->hidePos, hidePos);
    QCOMPARE(dock->tabPos, tabPos);
}

void TstFfFloatWindow::showingADockedPanelDocksItOnce()
{
    dockLeft();
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->pos(), hiddenLeft(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(tabShows(), 1000);
    const QSize halfPic = m_panel->property("halfPic").value<QImage>().size();
    // With an empty picture the size check below would say little about the tab.
    QVERIFY(!halfPic.isEmpty());
    // The tab sits 20 pixels below the panel's top, at y 120, and is 18 pixels larger than its
    // picture in both directions.
    QCOMPARE(findTab()->geometry(), QRect(QPoint(-12, kShownAt.y() + 20), halfPic + QSize(18, 18)));

    // The pointer on the tab brings it back, and the tab goes.
    QCursor::setPos(findTab()->geometry().center());
    // The panel returns to where it was dropped, 13 pixels past the edge, and not to a position
    // fully on the screen.
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->pos(), QPoint(-13, kShownAt.y()), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!tabShows(), 1000);
    button(QStringLiteral("btnbackToMainWin"))->click();
    QVERIFY(m_panel->isHidden());
    // Hiding the panel removes the tab altogether; until then it was merely not showing.
    QTRY_VERIFY(!findTab());

    // Shown again, it goes out of sight at once and counts as docked: no second slide hides its tab.
    QCursor::setPos(700, 500);
    // The spy is created before show, so the slide that showing sets off is counted too.
    QSignalSpy slides(m_panel.get(), &FfFloatWindow::mouseMove);
    m_panel->show();
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->pos(), hiddenLeft(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(tabShows(), 1000);
    QTest::qWait(kSomeTicksMs);
    // After several more ticks there is still just one slide. A panel not marked as docked would
    // be sent out a second time.
    QCOMPARE(slides.count(), 1);
    QVERIFY(tabShows());
    QCOMPARE(m_panel->pos(), hiddenLeft());

    // The pointer on the tab still brings the panel back, so the docked state set by showing is
    // complete.
    QCursor::setPos(findTab()->geometry().center());
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->pos(), QPoint(-13, kShownAt.y()), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(!tabShows(), 1000);
}

void TstFfFloatWindow::openMenusKeepThePanelOut_data()
{
    QTest::addColumn<QString>("menu");
    // An empty name stands for the panel's own menu, which belongs to no button.
    QTest::newRow("panel menu") << QString();
    QTest::newRow("preset menu") << QStringLiteral("btnPersetMenu");
    QTest::newRow("display menu") << QStringLiteral("btnMoniter");
    QTest::newRow("webcam menu") << QStringLiteral("btnCamera");
}

void TstFfFloatWindow::openMenusKeepThePanelOut()
{
    QFETCH(QString, menu);
    // The preset button gets a menu from the test. QToolButton does not take ownership, so the
    // menu stays a local object.
    QMenu presets;
    presets.addAction(QStringLiteral("640 x 480"));
    button(QStringLiteral("btnPersetMenu"))->setMenu(&presets);
    QMenu* open = menu.isEmpty() ? panelMenu(m_panel.get()) : button(menu)->menu();
    QVERIFY(open);

    QSignalSpy slides(m_panel.get(), &FfFloatWindow::mouseMove);
    // popup returns at once, unlike exec, so the panel can be dragged while the menu is open.
    open->popup(QPoint(300, 300));
    QVERIFY(open->isVisible());
    dockLeft();
    QTest::qWait(kSomeTicksMs);
    // Position and pointer already meet the docking conditions here; the open menu alone holds the
    // slide back.
    QCOMPARE(slides.count(), 0);
    QCOMPARE(m_panel->pos(), QPoint(-13, kShownAt.y()));

    // Closing the menu is enough: the panel slides out, once, without another drag.
    open->hide();
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->pos(), hiddenLeft(), 2000);
    QCOMPARE(slides.count(), 1);
}

void TstFfFloatWindow::offEntrySwitchesOffOncePerClick_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<QByteArray>("switchSignal");
    QTest::addColumn<QByteArray>("changeSignal");
    QTest::newRow("display") << QStringLiteral("btnMoniter") << QStringLiteral("miniMoniterMenu")
                             << QByteArray(SIGNAL(switchOffMoniter(bool))) << QByteArray(SIGNAL(changeMoniter(int)));
    QTest::newRow("webcam") << QStringLiteral("btnCamera") << QStringLiteral("miniCameraMenu")
                            << QByteArray(SIGNAL(switchOffCamera(bool))) << QByteArray(SIGNAL(changeCamera(int)));
}

void TstFfFloatWindow::offEntrySwitchesOffOncePerClick()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, menuName);
    QFETCH(QByteArray, switchSignal);
    QFETCH(QByteArray, changeSignal);
    QToolButton* device = button(buttonName);
    QCOMPARE(device->menu()->objectName(), menuName);
    QRadioButton* off = offEntry(device->menu());
    QVERIFY(off);
    QVERIFY(!off->isChecked());
    // The button starts checked, so that unchecking it can be seen as an effect of the click.
    device->setChecked(true);

    QSignalSpy switches(m_panel.get(), switchSignal.constData());
    QSignalSpy changes(m_panel.get(), changeSignal.constData());
    off->click();
    QCOMPARE(switches.count(), 1);
    QVERIFY(!device->isChecked());
    // The entry is already checked now. A radio button then emits clicked again but not toggled,
    // so the second switch-off has to come from the click, and the first click must not be counted
    // for both signals.
    off->click();
    QCOMPARE(switches.count(), 2);
    QCOMPARE(switches.at(0).value(0).toBool(), false);
    QCOMPARE(switches.at(1).value(0).toBool(), false);
    // Switching off must not also be announced as a change to a device with index -1.
    QCOMPARE(changes.count(), 0);
    QVERIFY(!device->isChecked());
}

void TstFfFloatWindow::deviceButtonKeepsItsStateAndOpensItsMenu_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<bool>("checked");
    QTest::newRow("display on") << QStringLiteral("btnMoniter") << true;
    QTest::newRow("display off") << QStringLiteral("btnMoniter") << false;
    QTest::newRow("webcam on") << QStringLiteral("btnCamera") << true;
    QTest::newRow("webcam off") << QStringLiteral("btnCamera") << false;
}

void TstFfFloatWindow::deviceButtonKeepsItsStateAndOpensItsMenu()
{
    QFETCH(QString, buttonName);
    QFETCH(bool, checked);
    QToolButton* device = button(buttonName);
    device->setChecked(checked);
    QSignalSpy triggered(m_panel.get(), &FfFloatWindow::actionTriggeredFromFloatWindow);

    bool menuOpened = false;
    // The click opens the menu and does not return while it is open. The timer fires inside the
    // menu's own event loop, notes that the menu is visible and hides it, which lets the click
    // finish. If no menu opens, the flag is still false at the check.
    QTimer::singleShot(0, device, [&] {
        menuOpened = device->menu()->isVisible();
        device->menu()->hide();
    });
    // The button's own part, left of its menu arrow.
    QTest::mouseClick(device, Qt::LeftButton, Qt::NoModifier, QPoint(4, device->height() / 2));
    QVERIFY(menuOpened);
    // A click normally toggles a checkable button; here the state must end as it began, since the
    // click only opens the menu.
    QCOMPARE(device->isChecked(), checked);
    QCOMPARE(triggered.count(), 0);
}

void TstFfFloatWindow::canStartGatesBothStarts()
{
    QAction* start = panelMenuEntry(m_panel.get(), QStringLiteral("Start recording"));
    QVERIFY(start);
    // Both directions are tried, so the result cannot come from the state the panel starts in.
    for (const bool canStart : { false, true }) {
        m_panel->setCanStart(canStart);
        QCOMPARE(start->isEnabled(), canStart);
        QCOMPARE(button(QStringLiteral("btnStart"))->isEnabled(), canStart);
    }
}

void TstFfFloatWindow::deviceTooltipsFollowTheState_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("tip");
    QTest::newRow("display on") << QStringLiteral("btnMoniter") << true << QStringLiteral("Display (ON)");
    QTest::newRow("display off") << QStringLiteral("btnMoniter") << false << QStringLiteral("Display (OFF)");
    QTest::newRow("webcam on") << QStringLiteral("btnCamera") << true << QStringLiteral("Webcam (ON)");
    QTest::newRow("webcam off") << QStringLiteral("btnCamera") << false << QStringLiteral("Webcam (OFF)");
}

void TstFfFloatWindow::deviceTooltipsFollowTheState()
{
    QFETCH(QString, buttonName);
    QFETCH(bool, checked);
    QFETCH(QString, tip);
    QToolButton* device = button(buttonName);
    // The opposite state first, so that a tip left from before cannot pass.
    device->setChecked(!checked);
    // The tip is read only after a tooltip request was delivered, as when the pointer rests on the
    // button. This first request lets the text for the opposite state settle.
    QHelpEvent before(QEvent::ToolTip, QPoint(2, 2), device->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(device, &before);
    device->setChecked(checked);
    QHelpEvent request(QEvent::ToolTip, QPoint(2, 2), device->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(device, &request);
    QCOMPARE(device->toolTip(), tip);
}

void TstFfFloatWindow::controlsEmitTheirSignals_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menuEntry");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("hides");

    // Each row names either a button or a menu entry and leaves the other empty; only the main
    // window rows expect the panel to hide.
    const auto row = [](const char* name, const QString& button, const QString& entry, const char* signal,
                         const QVariantList& arguments, bool hides = false) {
        QTest::newRow(name) << button << entry << QByteArray(signal) << arguments << hides;
    };
    row("start button", "btnStart", QString(), SIGNAL(start()), {});
    row("start entry", QString(), "Start recording", SIGNAL(start()), {});
    row("main button", "btnbackToMainWin", QString(), SIGNAL(showMain()), {}, true);
    row("main entry", QString(), "Show main interface", SIGNAL(showMain()), {}, true);
    row("task entry", QString(), "Task schedule", SIGNAL(taskTriggered()), {});
    row("options", "btnOptions", QString(), SIGNAL(showOptions()), {});
    row("snapshot", "btnSnapshot", QString(), SIGNAL(snapshot()), {});
    // The button for the active state asks for the opposite: the "on" speaker button sends false
    // and its "off" partner sends true. The microphone pair works the same way.
    row("speaker on", "btnSpeaker", QString(), SIGNAL(speakerChanged(bool)), { false });
    row("speaker off", "btnSpeakerOff", QString(), SIGNAL(speakerChanged(bool)), { true });
    row("microphone on", "btnMicrophone", QString(), SIGNAL(microphonerChanged(bool)), { false });
    row("microphone off", "btnMicrophoneOff", QString(), SIGNAL(microphonerChanged(bool)), { true });
}

void TstFfFloatWindow::controlsEmitTheirSignals()
{
    QFETCH(QString, button);
    QFETCH(QString, menuEntry);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, hides);

    QSignalSpy spy(m_panel.get(), signal.constData());
    if (button.isEmpty()) {
        QAction* entry = panelMenuEntry(m_panel.get(), menuEntry);
        QVERIFY(entry);
        entry->trigger();
    } else {
        // The fetched name hides the member function of the same name, hence the explicit this.
        this->button(button)->click();
    }
    // Exactly one signal: a control wired up twice would fail here.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), arguments);
    QCOMPARE(m_panel->isHidden(), hides);
}

QTEST_MAIN(TstFfFloatWindow)
#include "tst_fffloatwindow.moc"
