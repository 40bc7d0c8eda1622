#include "DockSchema.h"
#include "PrivateBus.h"
#include "RySettings.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/DockAutoHide.h"
#include "foundation/OSServiceUtils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Settings by key: Xfce's panel properties ("/panels/...") and the GNOME dock's keys. An invalid
// value: the key is not set.
using DockState = QVariantMap;
const QVariant kUnset;
const QString kDockSchema = QStringLiteral("org.gnome.shell.extensions.dash-to-dock");
const QString kPanelChannel = QStringLiteral("xfce4-panel");

QString panel(int number)
{
    return QStringLiteral("/panels/panel-%1/autohide-behavior").arg(number);
}

bool isPanelKey(const QString& key)
{
    return key.startsWith(QLatin1Char('/'));
}

// The program's standard output, trimmed; nothing when it failed.
std::optional<QString> runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

// The desktop's panel or dock hidden while recording and put back, through the real xfconf-query
// (with its settings daemon on a bus of each test's own) and gsettings (over a compiled copy of the
// dock extension's schema).
class TestDock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hideThenShowPutsEachValueBack_data();
    void hideThenShowPutsEachValueBack();
    void startAfterACrashPutsTheKeptValuesBack_data() { hideThenShowPutsEachValueBack_data(); }
    void startAfterACrashPutsTheKeptValuesBack();
    void desktopsWithoutTheSetting_data();
    void desktopsWithoutTheSetting();
    void unwritableStoreLeavesTheDockAlone();

private:
    // Sets the values; panels named in them make up the "/panels" list.
    void write(const DockState& state);
    DockState read(const QStringList& keys) const;
    QString keptText() const { return Settings::text(SettingsKeys::kDockOriginals); }

    QString m_xfconfQuery;
    QString m_gsettings;
    QTemporaryDir m_schemas;
    QByteArray m_path;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<PrivateBus> m_bus;
};

void TestDock::initTestCase()
{
    m_xfconfQuery = QStandardPaths::findExecutable(QStringLiteral("xfconf-query"));
    m_gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    QVERIFY2(!m_xfconfQuery.isEmpty() && !m_gsettings.isEmpty(), "xfconf-query and gsettings are needed");
    QVERIFY(m_schemas.isValid());
    QVERIFY(dockschema::compile(m_schemas.path()));
    m_path = qgetenv("PATH");
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(m_schemas.path()));
    qputenv("GSETTINGS_BACKEND", "keyfile");
}

void TestDock::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    RySettings::setStorePath(m_home->filePath(QStringLiteral("settings.ini")));
    // A settings daemon of each test's own, keeping its files in the test's folder.
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->start({ { QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("xfconf")) } }),
        qPrintable(m_bus->errorString()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("config"))));
}

void TestDock::cleanup()
{
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_DATA_DIRS");
    qputenv("PATH", m_path);
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(m_schemas.path()));
    m_bus.reset();
    RySettings::setStorePath(QString());
    m_home.reset();
}

void TestDock::write(const DockState& state)
{
    QStringList panelList { QStringLiteral("-c"), kPanelChannel, QStringLiteral("-p"), QStringLiteral("/panels"),
        QStringLiteral("-n"), QStringLiteral("-a") };
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        if (isPanelKey(it.key())) {
            panelList << QStringLiteral("-t") << QStringLiteral("int") << QStringLiteral("-s")
                      << it.key().section(QLatin1Char('/'), 2, 2).section(QLatin1Char('-'), 1);
            const QStringList property { QStringLiteral("-c"), kPanelChannel, QStringLiteral("-p"), it.key() };
            const QStringList change = it.value().isValid() ? QStringList { QStringLiteral("-n"), QStringLiteral("-t"),
                QStringLiteral("uint"), QStringLiteral("-s"), it.value().toString() }
                                                            : QStringList { QStringLiteral("-r") };
            QVERIFY(runTool(m_xfconfQuery, property + change));
        } else {
            QVERIFY(it.value().isValid());
            QVERIFY(runTool(m_gsettings, { QStringLiteral("set"), kDockSchema, it.key(), it.value().toString() }));
        }
    }
    if (panelList.contains(QStringLiteral("-t")))
        QVERIFY(runTool(m_xfconfQuery, panelList));
}

DockState TestDock::read(const QStringList& keys) const
{
    DockState state;
    for (const QString& key : keys) {
        const std::optional<QString> value = isPanelKey(key)
            ? runTool(m_xfconfQuery, { QStringLiteral("-c"), kPanelChannel, QStringLiteral("-p"), key })
            : runTool(m_gsettings, { QStringLiteral("get"), kDockSchema, key });
        state.insert(key, value ? QVariant(*value) : kUnset);
    }
    return state;
}

void TestDock::hideThenShowPutsEachValueBack_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<DockState>("original");
    QTest::addColumn<DockState>("hidden");

    // The third panel has no property: it never hides, and it is left without one again.
    QTest::newRow("xfce panels") << "XFCE" << DockState { { panel(1), "0" }, { panel(2), "1" }, { panel(4), kUnset } }
                                 << DockState { { panel(1), "2" }, { panel(2), "2" }, { panel(4), "2" } };
    QTest::newRow("ubuntu's dock") << "ubuntu:GNOME"
                                   << DockState { { "dock-fixed", "true" }, { "autohide", "false" },
                                          { "intellihide", "true" } }
                                   << DockState { { "dock-fixed", "false" }, { "autohide", "true" },
                                          { "intellihide", "false" } };
}

void TestDock::hideThenShowPutsEachValueBack()
{
    QFETCH(QString, desktop);
    QFETCH(DockState, original);
    QFETCH(DockState, hidden);
    write(original);
    qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());

    OSServiceUtils::setDockHide(false);
    // Hiding again (a second recording prepared) keeps the values from before the first.
    OSServiceUtils::setDockHide(false);
    QCOMPARE(read(hidden.keys()), hidden);
    QVERIFY(!OSServiceUtils::dockIsHide());

    OSServiceUtils::setDockHide(true);
    QCOMPARE(read(original.keys()), original);
    QVERIFY(OSServiceUtils::dockIsHide());
    QCOMPARE(keptText(), QString());

    // Every stop shows the dock, whatever the option: with nothing kept, the user's own choice stays.
    write(hidden);
    OSServiceUtils::setDockHide(true);
    QCOMPARE(read(hidden.keys()), hidden);
}

void TestDock::startAfterACrashPutsTheKeptValuesBack()
{
    QFETCH(QString, desktop);
    QFETCH(DockState, original);
    QFETCH(DockState, hidden);
    write(original);
    qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
    OSServiceUtils::setDockHide(false);
    QCOMPARE(read(hidden.keys()), hidden);

    // The run ends here without showing the dock. The next reads the settings file anew, and the
    // desktop it starts in need not say which tool hid the dock.
    RySettings::setStorePath(RySettings::storePath());
    qunsetenv("XDG_CURRENT_DESKTOP");
    QVERIFY(!OSServiceUtils::dockIsHide());

    // What the program's start runs.
    OSServiceUtils::setDockHide(true);
    QCOMPARE(read(original.keys()), original);
    QCOMPARE(keptText(), QString());
    RySettings::setStorePath(RySettings::storePath());
    QCOMPARE(keptText(), QString());
}

void TestDock::desktopsWithoutTheSetting_data()
{
    QTest::addColumn<QString>("desktop");
    // The settings programs can be found.
    QTest::addColumn<bool>("toolsOnPath");
    // There are Xfce panels, and the dock extension's schema is installed.
    QTest::addColumn<bool>("settingPresent");
    QTest::addColumn<bool>("available");

    QTest::newRow("xfce") << "XFCE" << true << true << true;
    QTest::newRow("gnome with the dock extension") << "GNOME" << true << true << true;
    QTest::newRow("another desktop") << "KDE" << true << true << false;
    QTest::newRow("no desktop named") << "" << true << true << false;
    QTest::newRow("xfce without panels") << "XFCE" << true << false << false;
    QTest::newRow("gnome without the dock extension") << "GNOME" << true << false << false;
    QTest::newRow("xfce without xfconf-query") << "XFCE" << false << true << false;
    QTest::newRow("gnome without gsettings") << "GNOME" << false << true << false;
}

void TestDock::desktopsWithoutTheSetting()
{
    QFETCH(QString, desktop);
    QFETCH(bool, toolsOnPath);
    QFETCH(bool, settingPresent);
    QFETCH(bool, available);
    const DockState original { { panel(1), "0" }, { "dock-fixed", "true" } };
    if (settingPresent) {
        write(original);
    } else {
        // No schema anywhere gsettings looks.
        qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(m_home->path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_home->path()));
    }
    if (!toolsOnPath)
        qputenv("PATH", QFile::encodeName(m_home->path()));

    QCOMPARE(DockAutoHide(desktop).isAvailable(), available);
    if (available || !settingPresent)
        return;
    qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
    OSServiceUtils::setDockHide(false);
    QCOMPARE(keptText(), QString());
    QVERIFY(OSServiceUtils::dockIsHide());
    qputenv("PATH", m_path);
    QCOMPARE(read(original.keys()), original);
}

void TestDock::unwritableStoreLeavesTheDockAlone()
{
    // Values that cannot be kept could not be put back after a crash: nothing is hidden.
    const DockState original { { panel(1), "1" } };
    write(original);
    const QString notAFolder = m_home->filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    RySettings::setStorePath(notAFolder + QStringLiteral("/settings.ini"));
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");

    OSServiceUtils::setDockHide(false);
    QCOMPARE(read(original.keys()), original);
    QVERIFY(OSServiceUtils::dockIsHide());
    OSServiceUtils::setDockHide(true);
    QCOMPARE(read(original.keys()), original);
}

QTEST_GUILESS_MAIN(TestDock)
#include "tst_foundation_dock.moc"
