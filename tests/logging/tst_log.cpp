/*
 * Runs the logger against a real file in a temporary directory and checks what ends up on disk:
 * line shape, level filter, long and percent-laden messages, threads and rolling. Before each test
 * and data row, init() deletes the old files, restores the roll size and level, and reopens the
 * log, since those settings outlive a single test. Most tests then call Log() and read the file
 * back through readLines() while the log is still attached, so a line has to be in the file once
 * Log() returns. The rolling test detaches the log first to plant files from "earlier" runs.
 */
#include "Log.h"
#include "TestFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <thread>
#include <vector>

class TestLog : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("test.log");
        QFile::remove(m_path);
        QFile::remove(m_path + kRolledLogSuffix);
        // Undoes the larger size set by threadsDoNotInterleave(), which would keep the later
        // rolling rows from rolling.
        SetLogRollSize(kLogRollBytes);
        QVERIFY(SetLogfile(QFile::encodeName(m_path).constData()));
        // levelFiltersLowerLines() leaves the level at 2, which would drop the level 1 lines the
        // other tests write.
        SetLogLevel(1);
    }

    // Runs after the last test, while m_dir still exists; the directory is removed only when the
    // test object is destroyed.
    void cleanupTestCase() { SetLogfile(nullptr); }

    void linesCarryTimeTagAndLevel()
    {
        Log("MAIN", 1, "version %s-%s", "1.0", "2");
        Log("REC", 2, "error %d", 42);
        const QStringList lines = readLines();
        QCOMPARE(lines.size(), 2);
        // Captures tag, level digit and message. For "2024-01-02 03:04:05.678 [7] MAIN L1: version
        // 1.0-2" they are "MAIN", "1" and "version 1.0-2".
        const QRegularExpression shape(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[\d+\] (\S+) L(\d): (.*)$)");
        const auto first = shape.match(lines[0]);
        QVERIFY2(first.hasMatch(), qPrintable(lines[0]));
        QCOMPARE(first.captured(1), QString("MAIN"));
        QCOMPARE(first.captured(2), QString("1"));
        QCOMPARE(first.captured(3), QString("version 1.0-2"));
        QCOMPARE(shape.match(lines[1]).captured(3), QString("error 42"));
    }

    void levelFiltersLowerLines()
    {
        // The threshold itself passes: with level 2, "failure" at 2 is written and "step" at 1 is
        // not.
        SetLogLevel(2);
        Log("MAIN", 1, "step");
        Log("MAIN", 2, "failure");
        const QStringList lines = readLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].endsWith("failure"));
    }

    // A message far longer than any internal buffer arrives whole, multi-byte characters intact.
    void longMessageIsNeverCut()
    {
        std::string text;
        // Each round adds 5 bytes, a 2-byte and a 3-byte character, so the text is 25,000 bytes. A
        // split character would decode differently and fail the comparison.
        for (int i = 0; i < 5000; ++i)
            text += "\xC3\xA9\xE2\x82\xAC"; // "é€" in UTF-8
        Log("MAIN", 1, "%s|end", text.c_str());
        const QStringList lines = readLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].endsWith(QString::fromUtf8(text.c_str()) + "|end"));
    }

    void percentInArgumentIsPrintedAsText()
    {
        // Formatting the finished message a second time would treat these as conversions with no
        // arguments behind them.
        Log("Framework", 1, "%s", "100% %s %n");
        QVERIFY(readLines().value(0).endsWith("100% %s %n"));
    }

    // Lines from several threads never interleave: every line is complete and all arrive.
    void threadsDoNotInterleave()
    {
        constexpr int threadCount = 8;
        constexpr int linesPerThread = 400;
        const std::string payload(700, 'x');
        SetLogRollSize(kLogRollBytes * 16); // every line stays in the one file
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            // t is copied because the loop changes it; payload can be a reference because the
            // threads are joined before it goes out of scope.
            threads.emplace_back([t, &payload] {
                for (int i = 0; i < linesPerThread; ++i)
                    Log("THREAD", 1, "t%d i%d %s end", t, i, payload.c_str());
            });
        }
        for (auto& thread : threads)
            thread.join();

        const QStringList lines = readLines();
        QCOMPARE(lines.size(), threadCount * linesPerThread);
        // %1 becomes 700, giving x{700}, so a line with foreign text inside its payload does not
        // match. One digit is enough for threads 0 to 7.
        const QRegularExpression whole(QString(R"( THREAD L1: t(\d) i(\d+) x{%1} end$)").arg(payload.size()));
        QSet<QString> seen;
        for (const QString& line : lines) {
            const auto match = whole.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line.left(120)));
            seen.insert(match.captured(1) + ':' + match.captured(2));
        }
        // The line count alone would accept one line written twice and another lost; 3200 distinct
        // "thread:line" pairs rule that out.
        QCOMPARE(seen.size(), threadCount * linesPerThread);
    }

    void fileRollsPastTheBound_data()
    {
        QTest::addColumn<qint64>("earlierBytes"); // in the file before this run
        QTest::addColumn<bool>("olderRolledFile"); // a ".1" from before
        QTest::addColumn<int>("lines"); // this run's, about 4 KiB each
        QTest::addColumn<bool>("rolls");
        QTest::newRow("under the bound") << qint64(100 * 1024) << false << 200 << false;
        QTest::newRow("passing it while writing") << qint64(0) << false << 300 << true;
        QTest::newRow("an older rolled file is replaced") << qint64(0) << true << 300 << true;
        // Three lines are far too few to reach the bound, so this roll can only come from the size
        // found at opening.
        QTest::newRow("a big file from earlier runs") << kLogRollBytes * 3 / 2 << true << 3 << true;
    }

    // The file never passes the bound; what rolls goes whole to the ".1" file, and the two
    // together hold every line in order, with the earlier runs' lines first.
    void fileRollsPastTheBound()
    {
        QFETCH(qint64, earlierBytes);
        QFETCH(bool, olderRolledFile);
        QFETCH(int, lines);
        QFETCH(bool, rolls);
        // init() has already opened m_path; the log is detached so that it meets the planted
        // content when it opens the file again.
        SetLogfile(nullptr);
        const QString rolledPath = m_path + kRolledLogSuffix;
        const QByteArray earlierLine("from an earlier run\n");
        // The division keeps whole lines only: 102400 bytes at 20 per line give 5120 lines, and 0
        // gives an empty file.
        const QByteArray earlier = earlierLine.repeated(int(earlierBytes / earlierLine.size()));
        testfiles::writeFile(m_path, earlier);
        if (olderRolledFile)
            testfiles::writeFile(rolledPath, "older rolled file\n");
        QVERIFY(SetLogfile(QFile::encodeName(m_path).constData()));

        const std::string payload(4000, 'x');
        for (int i = 0; i < lines; ++i)
            Log("ROLL", 1, "n%04d %s", i, payload.c_str());

        const QByteArray current = testfiles::readFile(m_path);
        const QByteArray rolled = testfiles::readFile(rolledPath);
        QVERIFY2(current.size() <= kLogRollBytes, qPrintable(QString::number(current.size())));
        QCOMPARE(rolled.contains("older rolled file"), olderRolledFile && !rolls);
        // A rolled file may exceed the bound only if it is the oversized earlier file, moved
        // unchanged.
        if (rolls)
            QVERIFY(rolled.size() > 0 && (rolled.size() <= kLogRollBytes || rolled == earlier));
        const QByteArray both = (rolls ? rolled : QByteArray()) + current;
        QVERIFY(both.startsWith(earlier));
        const QStringList written = QString::fromUtf8(both.mid(earlier.size())).split('\n', Qt::SkipEmptyParts);
        // A second roll would replace the first rolled file and leave this count short.
        QCOMPARE(written.size(), lines);
        for (int i = 0; i < lines; ++i)
            QVERIFY2(written[i].contains(QString(" ROLL L1: n%1 ").arg(i, 4, 10, QChar('0'))),
                qPrintable(written[i].left(80)));
        // A big file from earlier runs rolls before the first line of this one.
        if (earlierBytes >= kLogRollBytes)
            QCOMPARE(rolled, earlier);
    }

    void unopenableFileIsReported()
    {
        // An ordinary file stands where the path needs a directory, so opening fails whatever the
        // user's permissions.
        QFile plain(m_dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(!SetLogfile(QFile::encodeName(m_dir.filePath("plain/sub.log")).constData()));
    }

private:
    // Gives an empty list if the file can't be opened, so the callers' comparisons fail. Lines
    // that have rolled away are not included.
    QStringList readLines() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
