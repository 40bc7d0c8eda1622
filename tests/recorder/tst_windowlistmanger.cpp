/*
 * Checks which window id the lister picks as the program's own camera window, how it replaces and
 * frees the engine's list objects, and what it answers about positions, owners and visibility.
 * Tests feed a fake engine with windows or canned results, call the lister, then compare its
 * answer and, where it matters, the engine's call log or count of live objects. Engine and lister
 * are reached through shared instances, so the recorder world is reset both before and after every
 * test and data row.
 */
#include "RecorderTestSupport.h"

#include <QCoreApplication>
#include <QtTest>

namespace {
// Builds one row of the fake engine's window list. The owner name is made from the id, and the
// process id is narrowed to int to fit the field.
WindowItem window(quint32 id, const QString& title, qint64 pid, int desktop = 0)
{
    WindowItem item;
    item.id = id;
    item.windowName = title;
    item.ownerName = QStringLiteral("owner of %1").arg(id);
    item.processId = int(pid);
    item.desktop = desktop;
    return item;
}

qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}
} // namespace

class TstWindowListManger : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void cameraWindow_data();
    void cameraWindow();
    void eachEnumerationReleasesThePreviousList();
    void releaseFreesTheHeldList();
    void windowQueries();
    void visibility_data();
    void visibility();

private:
    QTemporaryDir m_work;
};

void TstWindowListManger::init()
{
    resetRecorderWorld(m_work);
}

void TstWindowListManger::cleanup()
{
    resetRecorderWorld(m_work);
}

void TstWindowListManger::cameraWindow_data()
{
    const QString title = QStringLiteral("Webcam Recorder");
    QTest::addColumn<QList<WindowItem>>("windows");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << QList<WindowItem> {} << 0;
    // The editor shares our process id and comes first, so a search by process alone would return
    // 3 instead of 7.
    QTest::newRow("ours") << QList<WindowItem> { window(3, QStringLiteral("Editor"), ownPid()),
        window(7, title, ownPid()) }
                          << 7;
    // With two equal matches the earlier one in engine order wins, hence 7 and not 9.
    QTest::newRow("first of two") << QList<WindowItem> { window(7, title, ownPid()), window(9, title, ownPid()) } << 7;
    QTest::newRow("other case") << QList<WindowItem> { window(7, QStringLiteral("webcam recorder"), ownPid()) } << 0;
    // Another program's window of the same title must never be recorded as ours.
    QTest::newRow("another program's") << QList<WindowItem> { window(5, title, ownPid() + 1) } << 0;
    // The foreign window at 5 has to be skipped without ending the search, which then goes on to
    // 8.
    QTest::newRow("ours after another's")
        << QList<WindowItem> { window(5, title, ownPid() + 1), window(8, title, ownPid()) } << 8;
}

void TstWindowListManger::cameraWindow()
{
    QFETCH(QList<WindowItem>, windows);
    QFETCH(int, expected);
    FakeEngine::instance().setWindows(WindowFind_AllTopLevel, windows);
    // A decoy in the other list: title and process both match, so a search of the recordable
    // windows would return 99 in every row.
    FakeEngine::instance().setWindows(
        WindowFind_Recordable, { window(99, QStringLiteral("Webcam Recorder"), ownPid()) });
    QCOMPARE(WindowListManger::instance()->getCameraWinId(), expected);
    QCOMPARE(FakeEngine::instance().calls(QStringLiteral("scFindWindow")).last().args,
        QVariantList { int(WindowFind_AllTopLevel) });
}

void TstWindowListManger::eachEnumerationReleasesThePreviousList()
{
    WindowListManger* windows = WindowListManger::instance();
    windows->getCameraWinId();
    windows->getWindowsList();
    QCOMPARE(FakeEngine::instance().liveObjects(QStringLiteral("CWindowListObject")), 1);
    // The old list goes before the engine is asked for a new one.
    const QStringList names = FakeEngine::instance().callNames();
    // Adding one to the release's position must give the search's position, so the two calls have
    // to be neighbours in the log, release first.
    QCOMPARE(names.lastIndexOf(QStringLiteral("CWindowListObject::release")) + 1,
        names.lastIndexOf(QStringLiteral("scFindWindow")));
}

void TstWindowListManger::releaseFreesTheHeldList()
{
    WindowListManger::instance()->getWindowsList();
    WindowListManger::release();
    QCOMPARE(FakeEngine::instance().liveObjects(QStringLiteral("CWindowListObject")), 0);
}

void TstWindowListManger::windowQueries()
{
    FakeEngine& engine = FakeEngine::instance();
    // Id 4 appears twice with different processes and desktops, to show that the id list keeps
    // duplicates while the lookup by id settles on one of them.
    engine.setWindows(WindowFind_Recordable,
        { window(4, QStringLiteral("A"), 100, 1), window(6, QStringLiteral("B"), 200, 2),
            window(4, QStringLiteral("A again"), 300, 3) });
    // Fractions of both signs show that coordinates are cut toward zero: 10.9 gives 10, not 11,
    // and -20.5 gives -20, not -21.
    engine.setResultFor(QStringLiteral("GetWindowRect"), 6, QVariant::fromValue(CRect { 10.9, -20.5, 300, 400 }));
    WindowListManger* windows = WindowListManger::instance();
    QCOMPARE(windows->getWindowsList(), (QList<int> { 4, 6, 4 }));
    QCOMPARE(windows->getWindowQPoint(6), QPoint(10, -20));
    QCOMPARE(windows->getWindowQPoint(77), QPoint(0, 0));
    int processId = -1;
    int desktop = -1;
    windows->getWindowsRect(4, processId, desktop);
    QCOMPARE(processId, 300); // the last window of that id wins
    QCOMPARE(desktop, 3);
    // The variables still hold 300 and 3 from the call above, so an unknown id must overwrite them
    // with 0 rather than leave them alone.
    windows->getWindowsRect(77, processId, desktop);
    QCOMPARE(processId, 0);
    QCOMPARE(desktop, 0);
}

void TstWindowListManger::visibility_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("firstOnly");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QVariantList>("asked");
    // Window 9 alone is visible.
    QTest::newRow("first only, first hidden") << QList<int> { 7, 9 } << true << false << QVariantList { 7u };
    QTest::newRow("any, second visible") << QList<int> { 7, 9 } << false << true << QVariantList { 7u, 9u };
    // Window 9 answers the question at once, so 7 must not be asked about.
    QTest::newRow("any, stops at visible") << QList<int> { 9, 7 } << false << true << QVariantList { 9u };
    QTest::newRow("none visible") << QList<int> { 7, 8 } << false << false << QVariantList { 7u, 8u };
    QTest::newRow("empty, first only") << QList<int> {} << true << false << QVariantList {};
    QTest::newRow("empty, any") << QList<int> {} << false << false << QVariantList {};
}

void TstWindowListManger::visibility()
{
    QFETCH(QList<int>, ids);
    QFETCH(bool, firstOnly);
    QFETCH(bool, expected);
    QFETCH(QVariantList, asked);
    FakeEngine::instance().setResultFor(QStringLiteral("IsWindowVisible"), 9, true);
    QCOMPARE(WindowListManger::instance()->chechWindowVisible(ids, firstOnly), expected);
    QVariantList actuallyAsked;
    // The order and number of queries are compared as well as the result, since the result alone
    // cannot show whether the search stopped early.
    for (const EngineCall& call : FakeEngine::instance().calls(QStringLiteral("IsWindowVisible")))
        actuallyAsked.append(call.args.first());
    QCOMPARE(actuallyAsked, asked);
}

QTEST_MAIN(TstWindowListManger)
#include "tst_windowlistmanger.moc"
