/*
 * Covers four framework services: usage events, framework log lines, the folder write probe and
 * path clean-up. The first two write to a log file in a temporary folder, which logText() reads
 * back whole, so a test also sees lines logged by earlier ones. initTestCase() must set that file
 * before anything is logged.
 */
#include "Framework.h"
#include "Log.h"
#include "RYGA.h"
#include "RyFileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Kept at file level because captureLine() receives the line and no other context.
QStringList capturedLines;
void captureLine(char* line)
{
    capturedLines.append(QString::fromLocal8Bit(line));
}
} // namespace

class TestFrameworkServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void usageEventsAreLoggedOnlyWhileRunning();
    void frameworkLinesGoToTheProgramsCallback();
    void folderWritability_data();
    void folderWritability();
    void osLikePath_data();
    void osLikePath();

private:
    QString logText() const;
    QTemporaryDir m_folder;
};

void TestFrameworkServices::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(SetLogfile(QFile::encodeName(m_folder.filePath("test.log")).constData()));
}

void TestFrameworkServices::cleanupTestCase()
{
    // Runs before the temporary folder is removed together with the test object.
    SetLogfile(nullptr);
}

QString TestFrameworkServices::logText() const
{
    QFile log(m_folder.filePath("test.log"));
    // An unreadable log gives an empty string, so checks for an expected line fail on it.
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

void TestFrameworkServices::usageEventsAreLoggedOnlyWhileRunning()
{
    // An event sent before the service starts is refused, as is one sent after it stops. Both use
    // the action "dropped", so one search of the log covers them.
    QVERIFY(!RYGA::CEIP("early", "dropped", 0, "", 0));

    RYGA::instance()->startService(4);
    RYGA::instance()->startOneceTimeCheck();
    // The repeated call must add nothing: the log is expected to hold a single "action=start "
    // entry. The blank in that search text keeps longer action names from being counted.
    RYGA::instance()->startOneceTimeCheck();
    QVERIFY(RYGA::CEIP("main_entry", "main_window_show", 2, "", 0));
    // The percent sign has to reach the log unchanged, which shows that the label is not taken as
    // a format.
    QVERIFY(RYGA::instance()->CEIP("recorderbehavior", "failed_recording", 0, "3001 50%", 7));
    RYGA::instance()->stopService();
    QVERIFY(!RYGA::CEIP("late", "dropped", 0, "", 0));

    const QString log = logText();
    QVERIFY(log.contains("RYGA"));
    QVERIFY(log.contains("category=main_entry action=main_window_show type=2 label= value=0"));
    QVERIFY(log.contains("category=recorderbehavior action=failed_recording type=0 label=3001 50% value=7"));
    QCOMPARE(log.count("action=start "), 1);
    QVERIFY(!log.contains("dropped"));
}

void TestFrameworkServices::frameworkLinesGoToTheProgramsCallback()
{
    Framework::writeLog("before the callback");
    // Without a callback the line goes to the log file with a prefix.
    QVERIFY(logText().contains("Framework L1: before the callback"));

    Framework::m_pLog = captureLine;
    // With a callback the bare line goes there instead of the file. "%s" has no matching argument,
    // so using the line as a format would read a value that was not passed.
    Framework::writeLog("100% done %s");
    // Reset before the checks, because a failing QCOMPARE leaves the function at once and would
    // keep the callback installed for later tests.
    Framework::m_pLog = nullptr;
    QCOMPARE(capturedLines, QStringList { "100% done %s" });
    QVERIFY(!logText().contains("100% done"));
}

void TestFrameworkServices::folderWritability_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("writable");

    const QString root = m_folder.path();
    QFile regular(root + "/plain.txt");
    // Creates the empty file that the rows below use as a path and as a parent.
    regular.open(QIODevice::WriteOnly);
    QTest::newRow("writable folder") << root << true;
    QTest::newRow("trailing slash") << root + "/" << true;
    QTest::newRow("under a regular file") << root + "/plain.txt/sub" << false;
    QTest::newRow("a regular file") << root + "/plain.txt" << false;
    QTest::newRow("missing folder") << root + "/missing" << false;
    QTest::newRow("empty") << QString() << false;
    // This folder exists on Linux but takes no new files, even from root.
    QTest::newRow("proc") << "/proc" << false;
}

void TestFrameworkServices::folderWritability()
{
    QFETCH(QString, path);
    QFETCH(bool, writable);
    // Hidden entries are listed too, so a leftover probe file with a leading dot would be noticed.
    const QStringList before = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QCOMPARE(RyFileUtils::isFolderPathWritable(path), writable);

    // The probe leaves nothing behind.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void TestFrameworkServices::osLikePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    // The root keeps its slash, although a trailing slash is dropped from longer paths.
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("doubled and trailing") << "/home//user/Videos/"
                                          << "/home/user/Videos";
    // "." is dropped and "a/.." cancels out, which leaves /home/user/Videos.
    QTest::newRow("dot parts") << "/home/user/./a/../Videos"
                               << "/home/user/Videos";
    QTest::newRow("blank in name") << "/tmp/My Videos"
                                   << "/tmp/My Videos";
}

void TestFrameworkServices::osLikePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(RyFileUtils::makeOSLikePath(path), expected);
}

QTEST_GUILESS_MAIN(TestFrameworkServices)
#include "tst_framework_services.moc"
