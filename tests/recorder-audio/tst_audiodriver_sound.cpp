/*
 * Drives the audio driver dialog against real sound servers and compares the sinks before and
 * after. One case starts a private PulseAudio server without sinks, installs the product's sink
 * through the dialog and removes it again; the other uninstalls on a server with the user's sinks
 * and expects them untouched. PULSE_SERVER leads both pactl and the engine to the server, so it
 * must be set before the engine opens. cleanup() then closes dialog, engine and server in that
 * order.
 */
#include "RySettings.h"
#include "foundation/SignalsTransfer.h"
#include "recorder/AudioDriverManager.h"
#include "recorder/DeviceManager.h"
#include "recorder/ScreenRecorder.h"
#include "screencast-audio/PulseTestTools.h"

#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using pulsetest::pactl;

namespace {

// The sink the install script adds to a sound server without sinks.
const QString kProductSink = QStringLiteral("vuvirovudorave_sound");

QStringList sinkNames()
{
    QStringList names;
    const QList<QByteArray> lines
        = pactl({ QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks") }).split('\n');
    for (const QByteArray& line : lines) {
        // The fields of a short listing are separated by tabs and the name is the second: "0",
        // tab, "name" gives "name".
        if (!line.isEmpty())
            names << QString::fromUtf8(line.split('\t').value(1));
    }
    return names;
}

} // namespace

// Each case opens the engine on its sound server, since the engine keeps talking to the server it
// reached first.
class TstAudioDriverSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void installsAndRemovesItsSinkOnAServerWithout();
    void uninstallLeavesTheUsersSinks();

private:
    // A sound server of this test's own, with no sink, reached through a socket in the runtime
    // folder; PULSE_SERVER names it.
    bool startServerWithoutSinks();
    void openEngineOn(const QByteArray& server);
    QString status() const { return m_dialog->findChild<QLabel*>(QStringLiteral("lblStatus"))->text(); }
    bool cancelShown() const
    {
        // Asks whether the button is shown within the dialog, apart from the state of the dialog's
        // own window. The tests wait for this as the sign that a step is over.
        return m_dialog->findChild<QToolButton*>(QStringLiteral("btnCancel"))->isVisibleTo(m_dialog.get());
    }

    // Declared before the server and the dialog, so it is destroyed after them and the socket's
    // folder outlives its users.
    QTemporaryDir m_work;
    QProcess m_server;
    std::unique_ptr<AudioDriverManager> m_dialog;
};

void TstAudioDriverSound::initTestCase()
{
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    // The scripts act at once; the dialog need not give the sound server its usual time.
    AudioDriverManager::setCheckDelays({ 100, 100 });
}

void TstAudioDriverSound::cleanup()
{
    // The engine is closed while its server still runs; stopping the server first would cut the
    // connection under it.
    m_dialog.reset();
    uninitScreencast();
    DeviceManager::release();
    // The case that uses the test script's server starts none, and there is nothing to stop then.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }
}

bool TstAudioDriverSound::startServerWithoutSinks()
{
    const QString socket = m_work.filePath(QStringLiteral("native"));
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A second server on the session bus finds the sound-server name taken and quits. This one
    // gets no bus: an address where none listens, and no display through which it would find
    // or start one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + m_work.filePath(QStringLiteral("no-bus")));
    environment.remove(QStringLiteral("DISPLAY"));
    m_server.setProcessEnvironment(environment);
    // -n skips the default startup script, so the one module loaded is the socket and no sink
    // appears. An idle time of -1 keeps the server up while no client is connected.
    m_server.start(QStringLiteral("pulseaudio"),
        { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
            QStringLiteral("--load=module-native-protocol-unix socket=") + socket });
    if (!m_server.waitForStarted())
        return false;
    qputenv("PULSE_SERVER", "unix:" + socket.toUtf8());
    // A started process does not mean that the socket answers yet, so pactl asks up to 100 times
    // with 100 ms between the tries.
    for (int tries = 0; tries < 100; ++tries) {
        QProcess info;
        info.start(QStringLiteral("pactl"), { QStringLiteral("info") });
        if (info.waitForFinished() && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0)
            return true;
        QTest::qWait(100);
    }
    return false;
}

void TstAudioDriverSound::openEngineOn(const QByteArray& server)
{
    qputenv("PULSE_SERVER", server);
    QVERIFY(initScreencast());
}

void TstAudioDriverSound::installsAndRemovesItsSinkOnAServerWithout()
{
    QVERIFY(startServerWithoutSinks());
    openEngineOn(qgetenv("PULSE_SERVER"));
    QVERIFY(sinkNames().isEmpty());
    QVERIFY(!DeviceManager::instance()->checkVirtualAudioDriver());

    m_dialog = std::make_unique<AudioDriverManager>(nullptr, 0);
    m_dialog->show();
    QTest::mouseClick(m_dialog->findChild<QToolButton*>(QStringLiteral("btnInstall")), Qt::LeftButton);
    QTRY_VERIFY(cancelShown());
    QCOMPARE(status(), QStringLiteral("Working"));
    QCOMPARE(sinkNames(), QStringList { kProductSink });
    QVERIFY(DeviceManager::instance()->checkVirtualAudioDriver());

    // Set up before the click, since the signal is expected by the time the click returns.
    QSignalSpy uninstalled(SignalsTransfer::instance(), &SignalsTransfer::uninstallAudioDeiver);
    QTest::mouseClick(m_dialog->findChild<QLabel*>(QStringLiteral("lblUninstall")), Qt::LeftButton);
    QCOMPARE(uninstalled.size(), 1);
    QTRY_VERIFY(cancelShown());
    // No sink at all is left on this server, hence "Invalid"; in the other case the user's sinks
    // keep the status at "Working".
    QCOMPARE(status(), QStringLiteral("Invalid"));
    QVERIFY(sinkNames().isEmpty());
}

void TstAudioDriverSound::uninstallLeavesTheUsersSinks()
{
    const QByteArray server = qgetenv("VUDORAVE_PULSE_SERVER");
    if (server.isEmpty())
        QSKIP("no sound server of the test script (VUDORAVE_PULSE_SERVER)");
    openEngineOn(server);
    const QStringList before = sinkNames();
    // Both conditions give the comparison at the end its meaning: there must be sinks to lose, and
    // the product's must not be among them.
    QVERIFY(!before.isEmpty());
    QVERIFY(!before.contains(kProductSink));

    m_dialog = std::make_unique<AudioDriverManager>(nullptr, 1);
    m_dialog->show();
    QCOMPARE(status(), QStringLiteral("Working"));
    QSignalSpy uninstalled(SignalsTransfer::instance(), &SignalsTransfer::uninstallAudioDeiver);
    QTest::mouseClick(m_dialog->findChild<QLabel*>(QStringLiteral("lblUninstall")), Qt::LeftButton);
    QTRY_VERIFY(cancelShown());
    QCOMPARE(status(), QStringLiteral("Working"));
    // Nothing was removed, so the dialog must not announce an uninstall.
    QCOMPARE(uninstalled.size(), 0);
    QCOMPARE(sinkNames(), before);
}

QTEST_MAIN(TstAudioDriverSound)
#include "tst_audiodriver_sound.moc"
