/*
 * Checks the operating system services: running scripts as administrator or as the user, moving
 * files, looking up processes, and reading language and system version. Nothing here asks for a
 * password or powers the machine off, because the tests replace pkexec, the shell and the power
 * action through setters. A fake program records its arguments in an .args file, which
 * argumentsOf() and ran() read afterwards. cleanup() clears the setters and those records after
 * each test or data row. Script results use the wait status form, exit code times 256.
 */
#include "RyResourceMgr.h"
#include "TestFiles.h"
#include "foundation/OSServiceUtils.h"
#include "platform/taskdaemon/TaskDaemonConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace testfiles;

namespace {

// The fake programs are started directly and need the execute bit. The scripts under test are
// passed to a shell as an argument and do without it.
const QFileDevice::Permissions kExecutable = QFileDevice::ExeOwner | QFileDevice::ExeUser;

} // namespace

class TestOSServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void privilegedRunner_data();
    void privilegedRunner();
    void privilegedRunnerNeverPromptsForAMissingScript();
    void userExecuteChoosesTheScriptAndRecordsTheCommand_data();
    void userExecuteChoosesTheScriptAndRecordsTheCommand();
    void audioPluginScriptsReportHowTheyEnded_data();
    void audioPluginScriptsReportHowTheyEnded();

    void moveFileWithinOneFileSystem();
    void moveFileAcrossFileSystems();
    void failedMoveKeepsBothFiles();

    void runningProcesses();
    void localLanguage_data();
    void localLanguage();
    void systemVersion_data();
    void systemVersion();
    void shutdownGoesThroughThePowerSeam();
    void hiddenFileGetsADotName();

private:
    // A stand-in for pkexec or the shell: writes its arguments, one per line, to <name>.args, then
    // runs answer (shell code) or, when that is empty, runs them as pkexec would.
    QString fakeProgram(const QString& name, const QString& answer);
    QString argumentsOf(const QString& name) const { return readFile(m_dir.filePath(name + ".args")); }
    bool ran(const QString& name) const { return QFile::exists(m_dir.filePath(name + ".args")); }

    QTemporaryDir m_dir;
};

void TestOSServices::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestOSServices::cleanup()
{
    // These overrides are held outside the test object and would otherwise stay in force for the
    // next test.
    OSServiceUtils::setPrivilegedRunner(QString());
    OSServiceUtils::setScriptShell(QString());
    OSServiceUtils::setPowerActionRunner(nullptr);
    // ran() only asks whether the record exists, so a file left by one data row would make the
    // next row believe its program had been started.
    for (const QString& name : QDir(m_dir.path()).entryList({ "*.args" }, QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

// The script first writes its arguments to the record, then runs the answer. With exec "$@" the
// given command replaces the fake's shell, so its exit code becomes the runner's own. The
// two-argument arg() fills both places at once, so a percent sign in the first text is not taken
// for a place marker.
QString TestOSServices::fakeProgram(const QString& name, const QString& answer)
{
    const QString path = m_dir.filePath("fake-" + name);
    const QString run = answer.isEmpty() ? QString("exec \"$@\"") : answer;
    writeFile(path,
        QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n%2\n").arg(m_dir.filePath(name + ".args"), run).toUtf8(),
        kExecutable);
    return path;
}

void TestOSServices::privilegedRunner_data()
{
    QTest::addColumn<QString>("folder"); // where the script lies
    QTest::addColumn<QString>("runnerAnswer"); // empty: pkexec grants and runs the script
    QTest::addColumn<int>("scriptExit");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("scriptRan");

    QTest::newRow("success") << "plain"
                             << "" << 0 << 0 << true;
    // The exit code sits in the high byte of the status: 3 gives 3 * 256 = 768.
    QTest::newRow("script fails") << "plain"
                                  << "" << 3 << 3 * 256 << true;
    QTest::newRow("script ends with 1") << "plain"
                                        << "" << 1 << 256 << true;
    // pkexec itself ends with 126 when the prompt is dismissed and 127 when authorisation fails.
    // Both are reported as 256, the same status as a script that ends with 1, so the scriptRan
    // column is needed to tell these rows apart.
    QTest::newRow("prompt dismissed") << "plain"
                                      << "exit 126" << 0 << 256 << false;
    QTest::newRow("not authorised") << "plain"
                                    << "exit 127" << 0 << 256 << false;
    QTest::newRow("blanks") << "my install dir"
                            << "" << 0 << 0 << true;
    // The folder name holds a single quote, double quotes, a variable and three ways to start a
    // command. If a shell ever parsed the path, one of the touch commands could leave its file
    // behind.
    QTest::newRow("quotes, dollar, semicolon, backquote")
        << "it's \"odd\" $HOME; touch INJECTED `touch INJECTED2` $(touch INJECTED3)"
        << "" << 0 << 0 << true;
}

void TestOSServices::privilegedRunner()
{
    QFETCH(QString, folder);
    QFETCH(QString, runnerAnswer);
    QFETCH(int, scriptExit);
    QFETCH(int, status);
    QFETCH(bool, scriptRan);

    const QString scripts = m_dir.filePath(folder);
    QVERIFY(QDir().mkpath(scripts));
    const QString script = scripts + "/install.sh";
    const QString marker = m_dir.filePath("ran");
    // The rows share one temporary folder, so a marker from an earlier row would count as a run of
    // this one.
    QFile::remove(marker);
    writeFile(script, QString("touch '%1'\nexit %2\n").arg(marker).arg(scriptExit).toUtf8());
    OSServiceUtils::setPrivilegedRunner(fakeProgram("pkexec", runnerAnswer));

    QDir work(m_dir.path());
    const QStringList before = work.entryList(QDir::Files);
    QCOMPARE(OSServiceUtils::runScriptAsAdministrator(script, { "--arg with space" }), status);
    QCOMPARE(QFile::exists(marker), scriptRan);
    // Each argument arrives whole, and nothing of the path was run as a command.
    QCOMPARE(argumentsOf("pkexec"), ("/bin/bash\n" + script + "\n--arg with space\n").toUtf8());
    // A relative touch writes to the working directory of the process that runs it. The loop
    // therefore looks in the temporary folder, the test's own directory and the script's folder.
    for (const char* name : { "INJECTED", "INJECTED2", "INJECTED3" }) {
        QVERIFY(!QFile::exists(m_dir.filePath(name)));
        QVERIFY(!QFile::exists(QDir::current().filePath(name)));
        QVERIFY(!QFile::exists(scripts + "/" + name));
    }
}

void TestOSServices::privilegedRunnerNeverPromptsForAMissingScript()
{
    // The fake would report success if it were asked. A status of 127 * 256 = 32512 together with
    // no record shows that the missing script was noticed before the runner was started.
    OSServiceUtils::setPrivilegedRunner(fakeProgram("pkexec", "exit 0"));
    QCOMPARE(OSServiceUtils::runScriptAsAdministrator(m_dir.filePath("missing.sh")), 127 * 256);
    QVERIFY(!ran("pkexec"));

    const QString script = m_dir.filePath("present.sh");
    writeFile(script, "exit 0\n");
    // Now the script exists but the runner cannot be started. The caller gets the same status, 127
    // being the shell's code for a command not found.
    OSServiceUtils::setPrivilegedRunner(m_dir.filePath("no-such-pkexec"));
    QCOMPARE(OSServiceUtils::runScriptAsAdministrator(script), 127 * 256);
}

void TestOSServices::userExecuteChoosesTheScriptAndRecordsTheCommand_data()
{
    QTest::addColumn<int>("install");
    QTest::addColumn<bool>("audioDriver");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("arguments");

    // The build stages the scripts in the program's data folder; the task daemon lies beside
    // the running program, which alone may register with it.
    const QString daemon = QCoreApplication::applicationDirPath() + "/" + TaskDaemonConfig::daemonProgramName();
    const QString bus = TaskDaemonConfig::serviceName();
    QTest::newRow("install audio") << 1 << true << "install_AudioDriver.sh" << QStringList();
    QTest::newRow("any non-zero installs") << 2 << true << "install_AudioDriver.sh" << QStringList();
    QTest::newRow("uninstall audio") << 0 << true << "uninstall_AudioDriver.sh" << QStringList();
    // Resolves links, so the expected argument is the real path of the running executable.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // The order counts, as the script receives these by position: service name, daemon path, then
    // the program allowed to register. Uninstalling needs the service name alone.
    QTest::newRow("install daemon") << 1 << false << "TaskXPC/install_TaskXPC.sh"
                                    << QStringList { bus, daemon, program };
    QTest::newRow("uninstall daemon") << 0 << false << "TaskXPC/uninstall_TaskXPC.sh" << QStringList { bus };
}

void TestOSServices::userExecuteChoosesTheScriptAndRecordsTheCommand()
{
    QFETCH(int, install);
    QFETCH(bool, audioDriver);
    QFETCH(QString, script);
    QFETCH(QStringList, arguments);

    // The blank in the folder name checks that command.sh is written to the right place without
    // the path being split.
    const QString folder = m_dir.filePath("tmp root");
    QVERIFY(QDir().mkpath(folder));
    // Old content that has to be replaced completely; the comparison at the end would fail if the
    // command were appended.
    writeFile(folder + "/command.sh", "stale");
    // This fake would succeed if called, so the check on its record is what proves that no
    // administrator rights were requested.
    OSServiceUtils::setPrivilegedRunner(fakeProgram("pkexec", "exit 0"));
    // An exit code of 3 is distinctive: a result of 768 can only come from the shell's own ending
    // being passed on.
    const QString shell = fakeProgram("shell", "exit 3");
    OSServiceUtils::setScriptShell(shell);
    const QString expectedScript = RyResourceMgr::applicationDataDir() + "/" + script;

    // The user's own shell runs the script; nobody is asked for a password.
    QVERIFY2(QFileInfo(expectedScript).isFile(), qPrintable(expectedScript));
    QCOMPARE(OSServiceUtils::UserExecute(folder, install, audioDriver), 3 * 256);
    QCOMPARE(argumentsOf("shell"), (QStringList { expectedScript } + arguments).join('\n').append('\n').toUtf8());
    QVERIFY(!ran("pkexec"));
    // Builds the expected record: the shell, the script and the arguments, each in single quotes
    // and separated by blanks. The daemon install row gives five quoted words, the audio rows two.
    QStringList quoted;
    for (const QString& word : QStringList { shell, expectedScript } + arguments)
        quoted << "'" + word + "'";
    QCOMPARE(readFile(folder + "/command.sh"), ("#!/bin/bash\n" + quoted.join(' ')).toUtf8());
    QVERIFY(QFileInfo(folder + "/command.sh").permissions() & QFileDevice::ExeOther);
}

void TestOSServices::audioPluginScriptsReportHowTheyEnded_data()
{
    QTest::addColumn<QString>("shellAnswer"); // empty: no shell program at all
    QTest::addColumn<int>("status");

    QTest::newRow("success") << "exit 0" << 0;
    QTest::newRow("ends with 1") << "exit 1" << 256;
    QTest::newRow("fails") << "exit 4" << 4 * 256;
    // The shell kills itself with a signal, so there is no exit code to multiply, and the status
    // is -1.
    QTest::newRow("crashes") << "kill -9 $$" << -1;
    QTest::newRow("no shell") << "" << 127 * 256;
}

void TestOSServices::audioPluginScriptsReportHowTheyEnded()
{
    QFETCH(QString, shellAnswer);
    QFETCH(int, status);

    OSServiceUtils::setPrivilegedRunner(fakeProgram("pkexec", "exit 0"));
    // An empty answer means a path at which no program was ever written, so starting the shell
    // fails and gives 127 * 256.
    OSServiceUtils::setScriptShell(
        shellAnswer.isEmpty() ? m_dir.filePath("no-such-shell") : fakeProgram("shell", shellAnswer));
    QCOMPARE(OSServiceUtils::UserExecute(m_dir.path(), 1, true), status);
    QVERIFY(!ran("pkexec"));
}

void TestOSServices::moveFileWithinOneFileSystem()
{
    const QString src = m_dir.filePath("Video_1.mp4");
    // Neither "out" nor "new folder" exists yet, so the move has to create both levels.
    const QString dst = m_dir.filePath("out/new folder/Video_1.mp4");
    writeFile(src, "recording");
    QVERIFY(OSServiceUtils::moveFile(src, dst));
    QVERIFY(!QFile::exists(src));
    QCOMPARE(readFile(dst), QByteArray("recording"));

    // An existing target is replaced, as mv does.
    writeFile(src, "second");
    QVERIFY(OSServiceUtils::moveFile(src, dst));
    QCOMPARE(readFile(dst), QByteArray("second"));
}

void TestOSServices::moveFileAcrossFileSystems()
{
    // A plain rename cannot cross file systems, so this move has to copy and then delete the
    // source. /dev/shm is usually a separate memory file system; where it is absent or on the same
    // device, the test would prove nothing and is skipped.
    QTemporaryDir other("/dev/shm/vudorave-test-XXXXXX");
    if (!other.isValid() || deviceOf(other.path()) == deviceOf(m_dir.path()))
        QSKIP("no second file system here");

    // 3 MiB plus 17 bytes does not divide evenly into the usual block sizes, so a copy in pieces
    // must handle a short last one. The single different byte lets the comparison notice pieces
    // that are lost or out of order.
    QByteArray content(3 * 1024 * 1024 + 17, 'x');
    content[12345] = 'y';
    const QString src = other.filePath("Audio_1.m4a");
    writeFile(src, content, kExecutable);
    const QString dst = m_dir.filePath("across/Audio_1.m4a");
    writeFile(m_dir.filePath("across.keep"), "");
    QVERIFY(QDir().mkpath(m_dir.filePath("across")));
    // The target already exists, so the copying path must replace it just as a rename would.
    writeFile(dst, "old target");

    QVERIFY(OSServiceUtils::moveFile(src, dst));
    QVERIFY(!QFile::exists(src));
    QCOMPARE(readFile(dst), content);
    // A copy does not carry the source's permissions along by itself, so they have to be applied
    // to the target.
    QVERIFY(QFileInfo(dst).permissions() & QFileDevice::ExeOwner);
    // Only the target is left in its folder: no temporary copy behind.
    QCOMPARE(QDir(m_dir.filePath("across")).entryList(QDir::Files | QDir::Hidden), QStringList({ "Audio_1.m4a" }));
}

void TestOSServices::failedMoveKeepsBothFiles()
{
    const QString dst = m_dir.filePath("kept.mp4");
    writeFile(dst, "precious");
    // With the source absent, the existing target must not be removed first, or its content would
    // be lost for nothing.
    QVERIFY(!OSServiceUtils::moveFile(m_dir.filePath("absent.mp4"), dst));
    QCOMPARE(readFile(dst), QByteArray("precious"));

    // A target folder that cannot be made: a path under a regular file.
    const QString src = m_dir.filePath("src.mp4");
    writeFile(src, "data");
    // The target's parent would be kept.mp4, which is a regular file, so the folder cannot be
    // made. The source has to survive the failure.
    QVERIFY(!OSServiceUtils::moveFile(src, dst + "/sub/x.mp4"));
    QCOMPARE(readFile(src), QByteArray("data"));
}

void TestOSServices::runningProcesses()
{
    const QString self = QCoreApplication::applicationFilePath();
    const qint64 pid = QCoreApplication::applicationPid();
    QCOMPARE(OSServiceUtils::getProcessPathWithPid(pid), self);
    QCOMPARE(OSServiceUtils::getProcessNameWithPid(pid), QFileInfo(self).fileName());
    // Zero and negative numbers name no single process and must give an empty text.
    QVERIFY(OSServiceUtils::getProcessPathWithPid(0).isEmpty());
    QVERIFY(OSServiceUtils::getProcessPathWithPid(-5).isEmpty());
    QVERIFY(OSServiceUtils::getProcessNameWithPid(0).isEmpty());

    // The test looks for its own program, the one process certain to be running. Matching is by
    // exact letter case, as the upper-case name below must not be found.
    QVERIFY(OSServiceUtils::isRunningProcess(QFileInfo(self).fileName()));
    QVERIFY(!OSServiceUtils::isRunningProcess(QFileInfo(self).fileName().toUpper()));
    QVERIFY(!OSServiceUtils::isRunningProcess("no-such-player-4a1f"));
    // An empty product parameter must not block every recording.
    QVERIFY(!OSServiceUtils::isRunningProcess(QString()));
}

// The two Chinese rows keep the region, since it decides the script. The other supported languages
// are cut to the language code, pt_BR to pt for example, and Korean falls back to en.
void TestOSServices::localLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("code");
    QTest::newRow("simplified Chinese") << "zh_CN"
                                        << "zh_CN";
    QTest::newRow("traditional Chinese") << "zh_TW"
                                         << "zh_TW";
    QTest::newRow("Brazilian Portuguese") << "pt_BR"
                                          << "pt";
    QTest::newRow("German") << "de_DE"
                            << "de";
    QTest::newRow("Japanese") << "ja_JP"
                              << "ja";
    QTest::newRow("Korean") << "ko_KR"
                            << "en";
}

void TestOSServices::localLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, code);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QString result = OSServiceUtils::getLocalLanguage();
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the changed default locale to later tests.
    QLocale::setDefault(before);
    QCOMPARE(result, code);
}

void TestOSServices::systemVersion_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("version");
    // The quotes around the value are not part of the version: "12" in the file reads as 12.
    QTest::newRow("quoted") << QByteArray("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n") << "12";
    // The keys ID and VERSION_CODENAME resemble VERSION_ID, so the match must be on the full key.
    QTest::newRow("bare") << QByteArray("ID=ubuntu\nVERSION_ID=22.04\nVERSION_CODENAME=jammy\n") << "22.04";
    QTest::newRow("rolling, none") << QByteArray("ID=arch\nBUILD_ID=rolling\n") << "";
    QTest::newRow("no file") << QByteArray() << "";
}

void TestOSServices::systemVersion()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, version);
    const QString path = m_dir.filePath("os-release");
    // The rows reuse one path. Without this, the "no file" row would read the content written by
    // the row before it.
    QFile::remove(path);
    if (!content.isEmpty())
        writeFile(path, content);
    QCOMPARE(OSServiceUtils::systemVersion(path), version);
    // This system never asks before the screen is captured.
    QVERIFY(!OSServiceUtils::isLaterThenMacOS10_15());
}

void TestOSServices::shutdownGoesThroughThePowerSeam()
{
    QStringList requests;
    // Records the requested method instead of acting on it, and reports success. It captures a
    // local by reference, so cleanup() has to clear it once the test ends.
    OSServiceUtils::setPowerActionRunner([&](const QString& method) {
        requests << method;
        return true;
    });
    OSServiceUtils::shutdown();
    QCOMPARE(requests, QStringList({ "PowerOff" }));
}

void TestOSServices::hiddenFileGetsADotName()
{
    const QString file = m_dir.filePath("notes.txt");
    writeFile(file, "x");
    OSServiceUtils::setHiddenFile(file);
    QVERIFY(!QFile::exists(file));
    QVERIFY(QFile::exists(m_dir.filePath(".notes.txt")));
    // A name that already starts with a dot is left in place, so hiding a file twice does no harm.
    OSServiceUtils::setHiddenFile(m_dir.filePath(".notes.txt"));
    QVERIFY(QFile::exists(m_dir.filePath(".notes.txt")));
}

QTEST_MAIN(TestOSServices)
#include "tst_foundation_osservices.moc"
