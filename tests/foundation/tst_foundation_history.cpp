/*
 * Checks the saved-file history at two levels: the list functions in HistoryFileUtils and the
 * SignalsTransfer hub, which stores an entry and then announces it. Both work on one settings key,
 * so the tests can write raw items with store(), read them raw with stored(), or read them parsed
 * through paths(). init() clears that key and releases the hub before each test, so no entry or
 * connection carries over. The hub tests cover direct, queued and cross-thread delivery.
 */
#include "RySettings.h"
#include "foundation/HistoryFileUtils.h"
#include "foundation/SignalsTransfer.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// The spelling is part of the key. The tests write raw items under it and savefileHistroy() reads
// them back, so changing one letter here would cut the two apart.
const QString kKey = "Path/SavefilesHistroy";

// Returns the raw items, including those the parser skips. A cleared key holds no list, and
// toList() then gives an empty one, so the result has size 0.
QVariantList stored()
{
    return RySettings::applicationParam(kKey).toList();
}

void store(const QVariantList& items)
{
    RySettings::setApplicationParam(kKey, items);
}

// Goes through savefileHistroy(), so it shows only the items accepted as entries. Comparing it
// with stored() tells a skipped item from a deleted one.
QStringList paths()
{
    QStringList result;
    for (const HistoryFileUtils::HistoryFile& entry : HistoryFileUtils::savefileHistroy())
        result << entry.filePath;
    return result;
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void absentListIsEmptyAndFirstAddStoresSixStrings();
    void entriesAreReadInStoredOrder();
    void otherItemSizesAreSkippedAndKept_data();
    void otherItemSizesAreSkippedAndKept();
    void removalTakesTheFirstExactMatch();
    void renameKeepsPositionTypeAndTexts();
    void olderThreeStringFormIsAnImageEntry();

    void hubStoresBeforeItAnnounces();
    void queuedReceiversGetTheEntryLater();
    void signalsFromOtherThreadsReachTheUiThread();
    void releaseMakesAFreshHub();

private:
    QTemporaryDir m_dir;
};

void TestHistory::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before the first init(), which already writes the key. The settings then live in
    // the temporary folder and disappear with it.
    RySettings::setStorePath(m_dir.filePath("settings.ini"));
}

void TestHistory::init()
{
    // An invalid QVariant puts the key back to the state in which no list was saved.
    RySettings::setApplicationParam(kKey, QVariant());
    // The hub tests connect lambdas that capture locals by reference. Releasing the hub drops
    // those connections, so a later emit cannot reach variables of a finished test.
    SignalsTransfer::release();
}

void TestHistory::absentListIsEmptyAndFirstAddStoresSixStrings()
{
    QVERIFY(HistoryFileUtils::savefileHistroy().isEmpty());
    HistoryFileUtils::addSavefileHistroy("/v/Video_1.mp4", 1, "1920*1080", "00:01:02", "12.50MB");
    QCOMPARE(stored().size(), 1);
    QCOMPARE(stored().first().toStringList(),
        QStringList({ "Video_1.mp4", "/v/Video_1.mp4", "1", "1920*1080", "00:01:02", "12.50MB" }));
    QCOMPARE(HistoryFileUtils::getHistoryDefaultName("/v/Video_1.mp4"), QString("Video_1.mp4"));
}

void TestHistory::entriesAreReadInStoredOrder()
{
    // A new entry goes to the front. The audio file is added first and the snapshot second, so the
    // snapshot reads back at index 0 and the audio file at 1; the item appended by hand below
    // lands at 2.
    HistoryFileUtils::addSavefileHistroy("/a/Audio_1.m4a", 2, "", "00:00:09", "120.00KB");
    HistoryFileUtils::addSavefileHistroy("/s/Snapshot_1.png", 0, "800*600", "", "0.30MB");
    // Texts stay exactly as given; a type that is no number reads as an image.
    QVariantList items = stored();
    items.append(QStringList { "odd.mp4", "/o/odd.mp4", "video", " 1*1 ", "x", "1 GB" });
    store(items);

    const QList<HistoryFileUtils::HistoryFile> entries = HistoryFileUtils::savefileHistroy();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).filePath, QString("/s/Snapshot_1.png"));
    QCOMPARE(entries.at(0).type, 0);
    QCOMPARE(entries.at(1).fileName, QString("Audio_1.m4a"));
    QCOMPARE(entries.at(1).type, 2);
    QCOMPARE(entries.at(1).duration, QString("00:00:09"));
    QCOMPARE(entries.at(1).size, QString("120.00KB"));
    QCOMPARE(entries.at(2).type, 0);
    QCOMPARE(entries.at(2).resolution, QString(" 1*1 "));
    QCOMPARE(entries.at(2).size, QString("1 GB"));
}

void TestHistory::otherItemSizesAreSkippedAndKept_data()
{
    QTest::addColumn<QStringList>("odd");
    QTest::newRow("four strings") << QStringList { "x.mp4", "/x.mp4", "1", "1*1" };
    QTest::newRow("five strings") << QStringList { "x.mp4", "/x.mp4", "1", "1*1", "00:00:01" };
    QTest::newRow("seven strings") << QStringList { "x.mp4", "/x.mp4", "1", "1*1", "00:00:01", "1KB", "?" };
    QTest::newRow("one string") << QStringList { "/x.mp4" };
}

void TestHistory::otherItemSizesAreSkippedAndKept()
{
    QFETCH(QStringList, odd);
    HistoryFileUtils::addSavefileHistroy("/y.mp4", 1, "", "", "");
    // The odd item goes in front, so a search by path meets it before the valid entry.
    store(QVariantList { odd } + stored());

    QCOMPARE(paths(), QStringList({ "/y.mp4" }));
    // In the multi-string rows "/x.mp4" is the second string, where a six-string entry keeps its
    // path. Removal and rename must still pass over the item, leaving two stored items with the
    // odd one unchanged.
    HistoryFileUtils::removeSavefileFromHistory("/x.mp4");
    HistoryFileUtils::updateSavefileHistory("/x.mp4", "/z.mp4");
    QCOMPARE(stored().size(), 2);
    QCOMPARE(stored().first().toStringList(), odd);
}

void TestHistory::removalTakesTheFirstExactMatch()
{
    HistoryFileUtils::addSavefileHistroy("/d/clip.mp4", 1, "", "", "older");
    HistoryFileUtils::addSavefileHistroy("/d/other.mp4", 1, "", "", "");
    HistoryFileUtils::addSavefileHistroy("/d/clip.mp4", 1, "", "", "newer");

    // Three near misses: different letter case, a path cut short by one character, and an unknown
    // path. None may match, so the count stays at 3.
    HistoryFileUtils::removeSavefileFromHistory("/d/CLIP.mp4");
    HistoryFileUtils::removeSavefileFromHistory("/d/clip.mp");
    HistoryFileUtils::removeSavefileFromHistory("/nowhere.mp4");
    QCOMPARE(stored().size(), 3);

    // Stored order is newer clip, other, older clip. One call takes out index 0 alone, so the
    // "older" duplicate survives at index 1.
    HistoryFileUtils::removeSavefileFromHistory("/d/clip.mp4");
    const QList<HistoryFileUtils::HistoryFile> entries = HistoryFileUtils::savefileHistroy();
    QCOMPARE(paths(), QStringList({ "/d/other.mp4", "/d/clip.mp4" }));
    QCOMPARE(entries.at(1).size, QString("older"));
}

void TestHistory::renameKeepsPositionTypeAndTexts()
{
    HistoryFileUtils::addSavefileHistroy("/d/c.mp4", 1, "", "", "");
    HistoryFileUtils::addSavefileHistroy("/d/a.mp4", 1, "640*480", "00:00:05", "1.00MB");
    HistoryFileUtils::addSavefileHistroy("/d/b.gif", 1, "", "", "");

    // Adding c, a, b stores them as b, a, c, so the renamed entry has to stay at index 1. Its file
    // name is derived again from the new path, while type and texts are kept.
    HistoryFileUtils::updateSavefileHistory("/d/a.mp4", "/e/renamed.mp4");
    QCOMPARE(paths(), QStringList({ "/d/b.gif", "/e/renamed.mp4", "/d/c.mp4" }));
    const HistoryFileUtils::HistoryFile renamed = HistoryFileUtils::savefileHistroy().at(1);
    QCOMPARE(renamed.fileName, QString("renamed.mp4"));
    QCOMPARE(renamed.type, 1);
    QCOMPARE(renamed.resolution, QString("640*480"));
    QCOMPARE(renamed.duration, QString("00:00:05"));
    QCOMPARE(renamed.size, QString("1.00MB"));

    // Renaming a path that is not in the list must not add an entry.
    HistoryFileUtils::updateSavefileHistory("/nowhere.mp4", "/x.mp4");
    QCOMPARE(paths(), QStringList({ "/d/b.gif", "/e/renamed.mp4", "/d/c.mp4" }));
}

void TestHistory::olderThreeStringFormIsAnImageEntry()
{
    // Written raw because addSavefileHistroy() stores six strings and cannot produce this form.
    store({ QStringList { "old.png", "/p/old.png", "0" }, QStringList { "keep.png", "/p/keep.png", "0" } });

    const HistoryFileUtils::HistoryFile entry = HistoryFileUtils::savefileHistroy().first();
    QCOMPARE(entry.fileName, QString("old.png"));
    QCOMPARE(entry.type, 0);
    QVERIFY(entry.resolution.isEmpty() && entry.duration.isEmpty() && entry.size.isEmpty());

    HistoryFileUtils::updateSavefileHistory("/p/old.png", "/p/new.png");
    // A rename keeps the item at three strings and does not pad it to six.
    QCOMPARE(stored().first().toStringList(), QStringList({ "new.png", "/p/new.png", "0" }));
    HistoryFileUtils::removeSavefileFromHistory("/p/new.png");
    QCOMPARE(paths(), QStringList({ "/p/keep.png" }));
}

void TestHistory::hubStoresBeforeItAnnounces()
{
    SignalsTransfer* hub = SignalsTransfer::instance();
    QStringList seenByReceiver;
    HistoryFileUtils::HistoryFile announced;
    // Sender and receiver share a thread, so the lambda runs inside addHistoryFile(). Calling
    // paths() there captures what is stored at the moment of the announcement; announcing first
    // would give an empty list.
    connect(hub, &SignalsTransfer::onAddHistoryFile, this, [&](HistoryFileUtils::HistoryFile entry) {
        seenByReceiver = paths();
        announced = entry;
    });

    hub->addHistoryFile("/x/y/Video_1.mp4", 1, "1280*720", "00:00:10", "3.20MB");
    QCOMPARE(seenByReceiver, QStringList({ "/x/y/Video_1.mp4" }));
    QCOMPARE(announced.fileName, QString("Video_1.mp4"));
    QCOMPARE(announced.filePath, QString("/x/y/Video_1.mp4"));
    QCOMPARE(announced.type, 1);
    QCOMPARE(announced.resolution, QString("1280*720"));
    QCOMPARE(announced.duration, QString("00:00:10"));
    QCOMPARE(announced.size, QString("3.20MB"));
}

void TestHistory::queuedReceiversGetTheEntryLater()
{
    SignalsTransfer* hub = SignalsTransfer::instance();
    QList<HistoryFileUtils::HistoryFile> received;
    // A queued connection copies the argument into an event, so the entry type has to be known to
    // Qt's meta-type system. The copy must also stay valid after addHistoryFile() has returned.
    connect(
        hub, &SignalsTransfer::onAddHistoryFile, this, [&](HistoryFileUtils::HistoryFile entry) { received << entry; },
        Qt::QueuedConnection);
    int stops = 0;
    connect(
        hub, &SignalsTransfer::dealRecordStopUI, this, [&] { ++stops; }, Qt::QueuedConnection);

    hub->addHistoryFile("/s/Snapshot_1.png", 0, "10*10", "", "1.00KB");
    emit hub->dealRecordStopUI();
    // No event loop has run since the two signals, so nothing may have been delivered yet.
    // QTRY_COMPARE then processes events until the entry arrives.
    QVERIFY(received.isEmpty());
    QCOMPARE(stops, 0);

    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().fileName, QString("Snapshot_1.png"));
    QCOMPARE(received.first().resolution, QString("10*10"));
    QCOMPARE(stops, 1);
}

void TestHistory::signalsFromOtherThreadsReachTheUiThread()
{
    SignalsTransfer* hub = SignalsTransfer::instance();
    QThread* receiverThread = nullptr;
    int code = 0;
    QRect region;
    connect(hub, &SignalsTransfer::recordErrorOccur, this, [&](int errCode) {
        receiverThread = QThread::currentThread();
        code = errCode;
    });
    connect(hub, &SignalsTransfer::endSelectRegion, this, [&](QRect rect) { region = rect; });

    // The receiver lives in the test's thread, so signals emitted from the engine thread are
    // queued automatically and the lambdas run here.
    std::unique_ptr<QThread> engineThread(QThread::create([hub] {
        emit hub->recordErrorOccur(3005);
        emit hub->endSelectRegion(QRect(1, 2, 300, 200));
    }));
    engineThread->start();
    // wait() blocks without processing events. The thread has therefore ended before either lambda
    // runs, and the QTRY checks deliver the queued calls.
    QVERIFY(engineThread->wait(5000));

    QTRY_COMPARE(code, 3005);
    QCOMPARE(receiverThread, QThread::currentThread());
    QTRY_COMPARE(region, QRect(1, 2, 300, 200));
}

void TestHistory::releaseMakesAFreshHub()
{
    // init() has already released the hub, so these calls also show that releasing when none
    // exists is allowed.
    SignalsTransfer::release();
    SignalsTransfer::release();

    int calls = 0;
    connect(SignalsTransfer::instance(), &SignalsTransfer::showHistory, this, [&] { ++calls; });
    QCOMPARE(SignalsTransfer::instance(), SignalsTransfer::instance());
    // The connection belongs to the released hub. The next instance() call makes a new one without
    // it, so calls stays 0.
    SignalsTransfer::release();
    emit SignalsTransfer::instance()->showHistory();
    QCOMPARE(calls, 0);
    QVERIFY(SignalsTransfer::instance()->parent() == nullptr);
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_foundation_history.moc"
