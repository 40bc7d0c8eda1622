#include "Log.h"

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
        QVERIFY(SetLogfile(QFile::encodeName(m_path).constData()));
        SetLogLevel(1);
    }

    void cleanupTestCase() { SetLogfile(nullptr); }

    void linesCarryTimeTagAndLevel()
    {
        Log("MAIN", 1, "version %s-%s", "1.0", "2");
        Log("REC", 2, "error %d", 42);
        const QStringList lines = readLines();
        QCOMPARE(lines.size(), 2);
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
        for (int i = 0; i < 5000; ++i)
            text += "\xC3\xA9\xE2\x82\xAC"; // "é€" in UTF-8
        Log("MAIN", 1, "%s|end", text.c_str());
        const QStringList lines = readLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].endsWith(QString::fromUtf8(text.c_str()) + "|end"));
    }

    void percentInArgumentIsPrintedAsText()
    {
        Log("Framework", 1, "%s", "100% %s %n");
        QVERIFY(readLines().value(0).endsWith("100% %s %n"));
    }

    // Lines from several threads never interleave: every line is complete and all arrive.
    void threadsDoNotInterleave()
    {
        constexpr int threadCount = 8;
        constexpr int linesPerThread = 400;
        const std::string payload(700, 'x');
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([t, &payload] {
                for (int i = 0; i < linesPerThread; ++i)
                    Log("THREAD", 1, "t%d i%d %s end", t, i, payload.c_str());
            });
        }
        for (auto& thread : threads)
            thread.join();

        const QStringList lines = readLines();
        QCOMPARE(lines.size(), threadCount * linesPerThread);
        const QRegularExpression whole(QString(R"( THREAD L1: t(\d) i(\d+) x{%1} end$)").arg(payload.size()));
        QSet<QString> seen;
        for (const QString& line : lines) {
            const auto match = whole.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line.left(120)));
            seen.insert(match.captured(1) + ':' + match.captured(2));
        }
        QCOMPARE(seen.size(), threadCount * linesPerThread);
    }

    void unopenableFileIsReported()
    {
        QFile plain(m_dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(!SetLogfile(QFile::encodeName(m_dir.filePath("plain/sub.log")).constData()));
    }

private:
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
