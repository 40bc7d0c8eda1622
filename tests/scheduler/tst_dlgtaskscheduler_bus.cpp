// The task-schedule window against the real task daemon on a bus of the test's own: opening
// without a daemon installs it, a failed installer leaves the fix page, and uninstalling stops it.
#include "PrivateBus.h"
#include "RySettings.h"
#include "TaskWindowDriver.h"
#include "foundation/OSServiceUtils.h"
#include "platform/taskdaemon/TaskDaemonConfig.h"
#include "scheduler/TaskClientCall.h"
#include "scheduler/TaskManage.h"

#include <QDBusConnectionInterface>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The installer, the half-second wait and the daemon's activation.
constexpr int kDaemonPageTimeoutMs = 8000;
} // namespace

// Each test runs against a fresh private bus and a fresh scheduler. init() points the scheduler's
// client factory at the bus and confirms that no daemon answers yet, the test opens the window and
// waits for its connect page to settle, and cleanup() takes everything down in reverse. m_work is
// the exception: it lives as long as the test object, so the settings file in it carries over from
// test to test.
class TstDlgTaskSchedulerBus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingInstallsAndUninstallStops();
    void failedInstallerLeavesTheFixPage();

private:
    bool daemonOnBus() const;
    QString serviceFile() const;

    QTemporaryDir m_work;
    std::unique_ptr<PrivateBus> m_bus;
    QDBusConnection m_connection { QString() };
};

void TstDlgTaskSchedulerBus::init()
{
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->start(), qPrintable(m_bus->errorString()));
    // The installer tells this bus to read its service files again.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    m_connection = m_bus->connect(QStringLiteral("program"));
    // The factory outlives this method, so it captures its own copy of the connection, not the
    // test object.
    QDBusConnection connection = m_connection;
    TaskManage::setClientFactory([connection] { return std::make_unique<TaskClientCall>(connection); });
    TaskManage::instance()->connectXPCServer();
    // Both tests need to start without a link; a daemon left on the bus would let the window skip
    // the installer.
    QVERIFY(!TaskManage::instance()->isConnected());
}

void TstDlgTaskSchedulerBus::cleanup()
{
    // Undoes the /bin/false of the failing test, here because cleanup() also runs after a failed
    // check.
    OSServiceUtils::setScriptShell(QString());
    TaskManage::release();
    TaskManage::setClientFactory(nullptr);
    m_connection = QDBusConnection(QString());
    m_bus.reset();
}

bool TstDlgTaskSchedulerBus::daemonOnBus() const
{
    return m_connection.interface()->isServiceRegistered(TaskDaemonConfig::serviceName()).value();
}

QString TstDlgTaskSchedulerBus::serviceFile() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/dbus-1/services/%1.service").arg(TaskDaemonConfig::serviceName());
}

void TstDlgTaskSchedulerBus::openingInstallsAndUninstallStops()
{
    dlgTaskScheduler window(nullptr);
    window.show();
    TaskWindowDriver driver(window);
    QCOMPARE(driver.page(), int(dlgTaskScheduler::PageConnect));
    // QTRY keeps the event loop running, which the window needs to get from PageConnect to a
    // settled state.
    QTRY_COMPARE_WITH_TIMEOUT(driver.connectPage(), int(dlgTaskScheduler::ConnectWorking), kDaemonPageTimeoutMs);
    QVERIFY(QFile::exists(serviceFile()));
    QVERIFY(daemonOnBus());
    QVERIFY(TaskManage::instance()->isConnected());

    QTest::mouseClick(driver.child<QLabel>("lblUninstall"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(driver.connectPage(), int(dlgTaskScheduler::ConnectInvalid), kDaemonPageTimeoutMs);
    QVERIFY(!QFile::exists(serviceFile()));
    // The page may change before the daemon has given up its name, so this check polls.
    QTRY_VERIFY(!daemonOnBus());
}

void TstDlgTaskSchedulerBus::failedInstallerLeavesTheFixPage()
{
    // /bin/false ignores its arguments and exits with 1. It has to be in place before the window
    // opens, since opening starts the installer.
    OSServiceUtils::setScriptShell(QStringLiteral("/bin/false"));
    dlgTaskScheduler window(nullptr);
    window.show();
    TaskWindowDriver driver(window);
    QTRY_COMPARE_WITH_TIMEOUT(driver.connectPage(), int(dlgTaskScheduler::ConnectInvalid), kDaemonPageTimeoutMs);
    QVERIFY(!QFile::exists(serviceFile()));
    QVERIFY(!daemonOnBus());
}

QTEST_MAIN(TstDlgTaskSchedulerBus)
#include "tst_dlgtaskscheduler_bus.moc"
