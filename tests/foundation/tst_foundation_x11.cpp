#include "foundation/CFullScreenCallback.h"
#include "foundation/FullScreenObserver.h"
#include "foundation/Utils.h"
#include "foundation/WhenOnScreen.h"
#include "foundation/XcbUtils.h"
#include "foundation/windowLaval.h"

#include "ShownWindows.h"
#include "Xdotool.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

xcb_atom_t atom(const char* name)
{
    return XcbUtils::atom(QX11Info::connection(), name);
}

// Of the window's current native window: Qt may replace it when flags change.
QVector<quint32> windowProperty(const QWidget& window, const char* name)
{
    return XcbUtils::property32(
        QX11Info::connection(), xcb_window_t(window.windowHandle()->winId()), atom(name), XCB_ATOM_ANY);
}

bool isAbove(const QWidget& window)
{
    return windowProperty(window, "_NET_WM_STATE").contains(atom("_NET_WM_STATE_ABOVE"));
}

// What the X server says, not what Qt believes.
bool viewable(const QWidget& window)
{
    xcb_connection_t* connection = QX11Info::connection();
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window.winId())), nullptr);
    const bool result = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    return result;
}

bool onAllDesktops(const QWidget& window)
{
    return windowProperty(window, "_NET_WM_DESKTOP") == QVector<quint32> { 0xFFFFFFFF };
}

struct FullScreenRecorder : CFullScreenCallback {
    QList<bool> reports;
    void onFullScreenChanged(bool isFullScreen) override { reports << isFullScreen; }
};

} // namespace

// Window levels and workspaces as the window manager sees them.
class TestFoundationX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void floatingWindowBeforeItIsShown();
    void floatingWindowAlreadyShown();
    void fullScreenOfTheActiveWindowIsReported();
    void floatingWindowWithWidgets();
    void windowStaysAboveOverlays();
    void callsOnceTheWindowIsOnScreen();
};

void TestFoundationX11::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
}

void TestFoundationX11::floatingWindowBeforeItIsShown()
{
    QWidget window;
    window.resize(200, 100);
    Utils::setTopWindowLevel(&window, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTRY_VERIFY(isAbove(window));
    QTRY_VERIFY(onAllDesktops(window));
    QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));

    // Not top keeps the level; the normal level takes it off.
    Utils::setTopWindowLevel(&window, false);
    QTest::qWait(100);
    QVERIFY(isAbove(window));
    Utils::changeWindowLevel(&window, false);
    QTRY_VERIFY(!isAbove(window));
    QVERIFY(window.isVisible());
}

void TestFoundationX11::floatingWindowAlreadyShown()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!isAbove(window));

    Utils::setTopWindowLevel(&window, true);
    QTRY_VERIFY(isAbove(window));
    QTRY_VERIFY(onAllDesktops(window));
    QVERIFY(window.isVisible());
}

void TestFoundationX11::floatingWindowWithWidgets()
{
    // A window's own widgets are no reason to leave it on one workspace.
    QWidget window;
    QLabel label(QStringLiteral("content"), &window);
    window.resize(200, 100);
    Utils::setTopWindowLevel(&window, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(onAllDesktops(window));
}

void TestFoundationX11::windowStaysAboveOverlays()
{
    // An overlay the window manager does not manage, over the whole screen, as a screen capture shows.
    QWidget overlay(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    overlay.setGeometry(QApplication::primaryScreen()->geometry());
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));

    QWidget window;
    QPushButton button(QStringLiteral("Copy"), &window);
    window.setGeometry(300, 300, 200, 100);
    Utils::setTopWindowLevel(&window, true);
    Utils::keepAboveOverlays(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // In the window manager's frame, and that frame above the overlay: right after a show the bare
    // window is still a child of the root, stacked wherever it was left.
    const auto aboveOverlay = [&] {
        const xcb_window_t shown = xserver::shownAs(&window);
        return shown != xcb_window_t(window.winId()) && xserver::stackedAbove(shown, xcb_window_t(overlay.winId()));
    };
    QTRY_VERIFY_WITH_TIMEOUT(aboveOverlay(), xserver::kTimeoutMs);

    // The window manager raises a clicked window among the windows it manages, before it lets the
    // press through to the program; the window goes back above the overlay.
    QSignalSpy presses(&button, &QPushButton::pressed);
    for (int click = 0; click < 3; ++click) {
        const std::optional<QPoint> at = xserver::waitUntilReachable(&button);
        QVERIFY(at);
        QVERIFY(xdotoolClick(*at));
        QTRY_COMPARE_WITH_TIMEOUT(presses.count(), click + 1, xserver::kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(aboveOverlay(), xserver::kTimeoutMs);
    }
    // Shown again, the window manager takes it in anew.
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(aboveOverlay(), xserver::kTimeoutMs);
}

void TestFoundationX11::fullScreenOfTheActiveWindowIsReported()
{
    FullScreenRecorder recorder;
    FullScreenObserver observer;
    observer.setCallback(&recorder);
    observer.startObservingFullScreenChanges();

    QWidget window;
    window.showFullScreen();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(recorder.reports, QList<bool> { true });

    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE(recorder.reports, (QList<bool> { true, false }));

    // windowLaval passes reports on as its signal.
    QSignalSpy changes(windowLaval::instance(), &windowLaval::fullScreenChanged);
    windowLaval::instance()->onFullScreenChanged(true);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toBool(), true);
    windowLaval::release();
}

void TestFoundationX11::callsOnceTheWindowIsOnScreen()
{
    QList<bool> calls;
    QList<bool> viewableAtCall;
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    WhenOnScreen(&shown, 10000, [&](bool onScreen) {
        calls << onScreen;
        viewableAtCall << viewable(shown);
    });
    QVERIFY(calls.isEmpty());
    QTRY_COMPARE(calls, QList<bool> { true });
    QCOMPARE(viewableAtCall, QList<bool> { true });
    QTest::qWait(50);
    QCOMPARE(calls.size(), 1);

    // A window that never comes on the screen is given up after the time allowed.
    auto unmapped = std::make_unique<QWidget>();
    unmapped->winId();
    calls.clear();
    WhenOnScreen(unmapped.get(), 100, [&](bool onScreen) { calls << onScreen; });
    QTRY_COMPARE(calls, QList<bool> { false });

    // Nor is anything called once the widget has gone.
    calls.clear();
    WhenOnScreen(unmapped.get(), 100, [&](bool onScreen) { calls << onScreen; });
    unmapped.reset();
    QTest::qWait(300);
    QVERIFY(calls.isEmpty());
}

QTEST_MAIN(TestFoundationX11)
#include "tst_foundation_x11.moc"
