/*
 * Runs the audio plug-in dialog against a fake engine, which says whether the plug-in works, and a
 * small shell script, which plays the installer's shell. A test sets both answers, clicks Install
 * or the uninstall link, and reads the page, status and buttons through find() and its short
 * helpers. The dialog runs the script during the click and shows the outcome after a delay in
 * nearly all cases, so tests look at the state right after the click and then wait for the final
 * one. init() and cleanup() rebuild the shared services around each test.
 */
#include "RecorderTestSupport.h"
#include "TestFiles.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "recorder/AudioDriverManager.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace testfiles;

namespace {

// Short enough to keep the tests quick, long enough to see the state before the check.
constexpr AudioDriverManager::CheckDelays kTestDelays { 30, 20 };

} // namespace

class TstAudioDriverManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void install_data();
    void install();
    void reInstallFromTheErrorPage();
    void openingPages_data();
    void openingPages();
    void uninstallStartsOnTheRelease();
    void uninstall_data();
    void uninstall();
    void noCheckAfterTheDialogIsGone();

private:
    // The plug-in as the engine reports it from now on.
    void setPluginWorks(bool works)
    {
        // The result is an error code, so 0 means working and 1 means missing.
        FakeEngine::instance().setResult(QStringLiteral("CheckVirtualAudioDriver"), works ? 0 : 1);
    }
    // Stands in for the shell that runs the plug-in's scripts: notes the script it was given,
    // then runs answer.
    void setScriptShell(const QString& answer);
    // The script the shell was last given, without its folder; empty when it did not run.
    QString scriptRun() const;
    void openDialog(bool pluginWorks, int mode);

    template <class T = QWidget> T* find(const char* name) const
    {
        // The result is not null: a wrong name or a widget of another type ends the whole test
        // program with the name in the message.
        T* widget = m_dialog->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no %s in the dialog", name);
        return widget;
    }
    QString page() const { return find<QStackedWidget>("stackedWidget")->currentWidget()->objectName(); }
    QString status() const { return find<QLabel>("lblStatus")->text(); }
    // Asks whether the widget would show if the dialog did, so the dialog's own state on the
    // screen does not matter. Widgets on a page that is not current count as hidden.
    bool shown(const char* name) const { return find(name)->isVisibleTo(m_dialog.get()); }
    QString text(const char* name) const { return find<QToolButton>(name)->text(); }
    void clickInstall() { QTest::mouseClick(find("btnInstall"), Qt::LeftButton); }

    QTemporaryDir m_work;
    std::unique_ptr<AudioDriverManager> m_dialog;
};

void TstAudioDriverManager::initTestCase()
{
    QVERIFY(m_work.isValid());
    // The delays are set on the class, so one call before the first dialog serves all tests.
    AudioDriverManager::setCheckDelays(kTestDelays);
}

void TstAudioDriverManager::init()
{
    // The reset removes the settings file, so the path for temporary files has to be written after
    // it.
    resetRecorderWorld(m_work);
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    // A note left by an earlier test would otherwise look like a script run in this one.
    QFile::remove(m_work.filePath(QStringLiteral("script.txt")));
    setScriptShell(QStringLiteral("exit 0"));
}

void TstAudioDriverManager::cleanup()
{
    // The dialog goes first, while the services it was opened over are still in place.
    m_dialog.reset();
    OSServiceUtils::setScriptShell(QString());
    resetRecorderWorld(m_work);
}

void TstAudioDriverManager::setScriptShell(const QString& answer)
{
    // Called with /some/folder/install_AudioDriver.sh, the script writes install_AudioDriver.sh to
    // script.txt and then runs answer, for example "exit 1". The file needs its execute
    // permission, as it is started as a program.
    const QString shell = m_work.filePath(QStringLiteral("fake-shell"));
    writeFile(shell,
        QStringLiteral("#!/bin/sh\nbasename \"$1\" > '%1'\n%2\n")
            .arg(m_work.filePath(QStringLiteral("script.txt")), answer)
            .toUtf8(),
        QFileDevice::ExeOwner | QFileDevice::ExeUser);
    OSServiceUtils::setScriptShell(shell);
}

QString TstAudioDriverManager::scriptRun() const
{
    // trimmed() drops the line end that basename writes.
    return QString::fromUtf8(readFile(m_work.filePath(QStringLiteral("script.txt")))).trimmed();
}

void TstAudioDriverManager::openDialog(bool pluginWorks, int mode)
{
    // The engine's answer must be in place before the dialog is made, as its opening state depends
    // on it.
    setPluginWorks(pluginWorks);
    m_dialog = std::make_unique<AudioDriverManager>(nullptr, mode);
    m_dialog->show();
}

void TstAudioDriverManager::install_data()
{
    QTest::addColumn<QString>("shellAnswer");
    QTest::addColumn<bool>("worksAfter");
    QTest::addColumn<bool>("waits"); // the result shows only after the delay
    QTest::addColumn<QString>("finalPage");
    QTest::addColumn<QString>("finalStatus");
    QTest::addColumn<QString>("installText"); // empty: the Install button is hidden
    QTest::addColumn<QString>("cancelText");

    // Status 256: the install was refused, as when the password prompt is cancelled.
    QTest::newRow("refused") << "exit 1" << false << false << "pageChecking"
                             << "Invalid"
                             << "Install"
                             << "Cancel";
    // Apart from the refusal, the engine's check decides the final page, not the script's result:
    // "exit 2" leads to the error page or to "Working", depending on worksAfter.
    QTest::newRow("installed") << "exit 0" << true << true << "pageChecking"
                               << "Working"
                               << ""
                               << "OK";
    // The status label keeps "Installing..." here, because the failure is told by the change of
    // page.
    QTest::newRow("script succeeded, still missing") << "exit 0" << false << true << "pageError"
                                                     << "Installing..."
                                                     << "Re-Install"
                                                     << "Cancel";
    QTest::newRow("script failed") << "exit 2" << false << true << "pageError"
                                   << "Installing..."
                                   << "Re-Install"
                                   << "Cancel";
    // $$ is the shell's own process id, so it kills itself and ends without an exit code.
    QTest::newRow("script crashed") << "kill -9 $$" << false << true << "pageError"
                                    << "Installing..."
                                    << "Re-Install"
                                    << "Cancel";
    QTest::newRow("script failed, plug-in works anyway") << "exit 2" << true << true << "pageChecking"
                                                         << "Working"
                                                         << ""
                                                         << "OK";
}

void TstAudioDriverManager::install()
{
    QFETCH(QString, shellAnswer);
    QFETCH(bool, worksAfter);
    QFETCH(bool, waits);
    QFETCH(QString, finalPage);
    QFETCH(QString, finalStatus);
    QFETCH(QString, installText);
    QFETCH(QString, cancelText);

    openDialog(false, 0);
    QCOMPARE(page(), QStringLiteral("pageWarning"));
    // Changed between opening and clicking: the dialog opens with the plug-in missing, and the
    // check after the script sees worksAfter.
    setScriptShell(shellAnswer);
    setPluginWorks(worksAfter);
    clickInstall();
    // Read without a wait, so the script must have finished before the click returns.
    QCOMPARE(scriptRun(), QStringLiteral("install_AudioDriver.sh"));
    if (waits) {
        QCOMPARE(page(), QStringLiteral("pageChecking"));
        QCOMPARE(status(), QStringLiteral("Installing..."));
        QVERIFY(!shown("btnInstall"));
        QVERIFY(!shown("btnCancel"));
        // Cancel is hidden while the install is being checked, so its return marks the end of the
        // delay.
        QTRY_VERIFY(shown("btnCancel"));
    }
    QCOMPARE(page(), finalPage);
    QCOMPARE(status(), finalStatus);
    QCOMPARE(shown("btnInstall"), !installText.isEmpty());
    if (!installText.isEmpty())
        QCOMPARE(text("btnInstall"), installText);
    QVERIFY(shown("btnCancel"));
    QCOMPARE(text("btnCancel"), cancelText);
    // A refused install never turns into the error page later.
    QTest::qWait(3 * kTestDelays.afterInstallMs);
    QCOMPARE(page(), finalPage);
}

void TstAudioDriverManager::reInstallFromTheErrorPage()
{
    openDialog(false, 0);
    // The shell from init() succeeds but the plug-in is still missing, which leads to the error
    // page.
    clickInstall();
    QTRY_COMPARE(page(), QStringLiteral("pageError"));
    setPluginWorks(true);
    clickInstall();
    QCOMPARE(page(), QStringLiteral("pageChecking"));
    QTRY_COMPARE(status(), QStringLiteral("Working"));
    QCOMPARE(text("btnCancel"), QStringLiteral("OK"));
}

void TstAudioDriverManager::openingPages_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("works");
    QTest::addColumn<QString>("expectedPage");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<QString>("cancelText");

    QTest::newRow("prompt") << 0 << false << "pageWarning"
                            << "Invalid"
                            << "Cancel";
    QTest::newRow("status, working") << 1 << true << "pageChecking"
                                     << "Working"
                                     << "OK";
    QTest::newRow("status, missing") << 1 << false << "pageChecking"
                                     << "Invalid"
                                     << "OK";
    // Mode 7 has to open just as mode 1 does with a working plug-in; only mode 0 with a missing
    // one starts on the warning page.
    QTest::newRow("any other mode") << 7 << true << "pageChecking"
                                    << "Working"
                                    << "OK";
}

void TstAudioDriverManager::openingPages()
{
    QFETCH(int, mode);
    QFETCH(bool, works);
    QFETCH(QString, expectedPage);
    QFETCH(QString, expectedStatus);
    QFETCH(QString, cancelText);

    openDialog(works, mode);
    QCOMPARE(page(), expectedPage);
    QCOMPARE(status(), expectedStatus);
    QCOMPARE(shown("lblUninstall"), works);
    QCOMPARE(shown("btnInstall"), !works);
    QCOMPARE(text("btnInstall"), QStringLiteral("Install"));
    QCOMPARE(find<QLabel>("lblWarning")->isVisibleTo(m_dialog.get()), works && expectedPage == "pageChecking");
    QCOMPARE(text("btnCancel"), cancelText);
    QCOMPARE(find<QLabel>("lblName")->text(), Utils::getAudioDriverName());
    // Opening the dialog must not run a script by itself.
    QVERIFY(scriptRun().isEmpty());
}

void TstAudioDriverManager::uninstallStartsOnTheRelease()
{
    openDialog(true, 1);
    QWidget* link = find("lblUninstall");
    // Press and release are sent apart, to see that the press alone neither runs the script nor
    // changes the status.
    QTest::mousePress(link, Qt::LeftButton);
    QVERIFY(scriptRun().isEmpty());
    QCOMPARE(status(), QStringLiteral("Working"));
    QTest::mouseRelease(link, Qt::LeftButton);
    QCOMPARE(scriptRun(), QStringLiteral("uninstall_AudioDriver.sh"));
}

void TstAudioDriverManager::uninstall_data()
{
    QTest::addColumn<bool>("worksAfter");
    QTest::newRow("removed") << false;
    QTest::newRow("still working") << true;
}

void TstAudioDriverManager::uninstall()
{
    QFETCH(bool, worksAfter);

    openDialog(true, 1);
    QStringList statusAtSignal;
    // Notes the status text at the moment of the signal, which shows the order of the two. With
    // the dialog as context, the connection ends when the dialog is destroyed.
    connect(SignalsTransfer::instance(), &SignalsTransfer::uninstallAudioDeiver, m_dialog.get(),
        [&] { statusAtSignal << status(); });
    setPluginWorks(worksAfter);
    QTest::mouseClick(find("lblUninstall"), Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("Uninstalling..."));
    QVERIFY(!shown("lblUninstall"));
    QVERIFY(!shown("btnCancel"));
    // The main window's system-sound switch goes off before the page reports the result.
    QCOMPARE(statusAtSignal, worksAfter ? QStringList() : QStringList { QStringLiteral("Uninstalling...") });

    // As with the install, Cancel comes back once the delayed check has reported.
    QTRY_VERIFY(shown("btnCancel"));
    QCOMPARE(page(), QStringLiteral("pageChecking"));
    QCOMPARE(status(), worksAfter ? QStringLiteral("Working") : QStringLiteral("Invalid"));
    QCOMPARE(shown("lblUninstall"), worksAfter);
    QCOMPARE(shown("btnInstall"), !worksAfter);
    // The delayed check must not send the signal a second time.
    QCOMPARE(statusAtSignal.size(), worksAfter ? 0 : 1);
}

void TstAudioDriverManager::noCheckAfterTheDialogIsGone()
{
    FakeEngine& engine = FakeEngine::instance();
    openDialog(false, 0);
    clickInstall();
    m_dialog.reset();
    openDialog(true, 1);
    QTest::mouseClick(find("lblUninstall"), Qt::LeftButton);
    m_dialog.reset();
    // Counted after both dialogs were destroyed with their delayed checks still due. The wait of 3
    // x 30 = 90 ms outlasts both delays, so a check that survived its dialog would raise the
    // count.
    const int checks = engine.callCount(QStringLiteral("CheckVirtualAudioDriver"));
    QTest::qWait(3 * std::max(kTestDelays.afterInstallMs, kTestDelays.afterUninstallMs));
    QCOMPARE(engine.callCount(QStringLiteral("CheckVirtualAudioDriver")), checks);
}

QTEST_MAIN(TstAudioDriverManager)
#include "tst_audiodrivermanager.moc"
