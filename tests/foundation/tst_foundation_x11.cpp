#include "foundation/CFullScreenCallback.h"
#include "foundation/FullScreenObserver.h"
#include "foundation/Utils.h"
#include "foundation/XcbUtils.h"
#include "foundation/windowLaval.h"

#include <QSignalSpy>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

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
