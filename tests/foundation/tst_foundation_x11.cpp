#include "foundation/CFullScreenCallback.h"
#include "foundation/FullScreenObserver.h"
#include "foundation/Utils.h"
#include "foundation/XcbUtils.h"
#include "foundation/windowLaval.h"

#include "Xdotool.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

#include <algorithm>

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

bool onAllDesktops(const QWidget& window)
{
    return windowProperty(window, "_NET_WM_DESKTOP") == QVector<quint32> { 0xFFFFFFFF };
}

// The child of the root window that shows window: its frame, or itself without one.
xcb_window_t shownAs(const QWidget& window)
{
    return XcbUtils::topLevelAncestor(QX11Info::connection(), xcb_window_t(window.winId()));
}

// Whether upper is stacked above lower among the root window's children.
bool stackedAbove(xcb_window_t upper, xcb_window_t lower)
{
    xcb_connection_t* connection = QX11Info::connection();
    const XcbReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, QX11Info::appRootWindow()), nullptr));
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Bottom to top.
    const auto upperAt = std::find(children, children + count, upper);
    const auto lowerAt = std::find(children, children + count, lower);
    return upperAt != children + count && lowerAt != children + count && upperAt > lowerAt;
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
    QTRY_VERIFY(shownAs(window) != xcb_window_t(window.winId()));
    QTRY_VERIFY(stackedAbove(shownAs(window), xcb_window_t(overlay.winId())));

    // The window manager raises a clicked window among the windows it manages; it stays above.
    for (int click = 0; click < 3; ++click) {
        const QPoint at = button.mapToGlobal(button.rect().center());
        QVERIFY(xdotool({ "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" }));
        QTest::qWait(50);
        QVERIFY(stackedAbove(shownAs(window), xcb_window_t(overlay.winId())));
    }
    // Shown again, the window manager takes it in anew.
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(stackedAbove(shownAs(window), xcb_window_t(overlay.winId())));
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

QTEST_MAIN(TestFoundationX11)
#include "tst_foundation_x11.moc"
