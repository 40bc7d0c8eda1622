// A stand-in for the program, started by the task daemon for a due task. It exports the client object,
// registers with the daemon after VUDORAVE_FAKE_CLIENT_DELAY_MS, writes the first recinfo it receives
// to the file VUDORAVE_FAKE_CLIENT_OUTPUT names, and ends.
#include "TaskDaemonConfig.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>

// Takes one call over the session bus and turns how it went into the exit code. main exports the
// object, a timer then sends the registration, and the incoming slot call ends the event loop: 0
// when the text was saved, 3 when it was not, 2 when the export or the registration failed.
class ReceivingClient : public QObject {
    Q_OBJECT
public:
    explicit ReceivingClient(QString outputPath)
        : m_outputPath(std::move(outputPath))
    {
    }

public slots:
    void sendPerformTaskRecInfo(const QString& recinfo)
    {
        // QSaveFile puts the text under its final name only at commit, so a test that polls for
        // the file never reads half of it.
        QSaveFile output(m_outputPath);
        const bool written
            = output.open(QIODevice::WriteOnly) && output.write(recinfo.toUtf8()) >= 0 && output.commit();
        QCoreApplication::exit(written ? 0 : 3);
    }
    void checkActive() { }

private:
    QString m_outputPath;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    ReceivingClient client(qEnvironmentVariable("VUDORAVE_FAKE_CLIENT_OUTPUT"));
    // The object is there before the registration goes out, because a delivery may follow the
    // registration at once.
    if (!bus.registerObject(TaskDaemonConfig::clientObjectPath(), TaskDaemonConfig::clientInterface(), &client,
            QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "fake client: cannot export the client object\n");
        return 2;
    }
    // An unset variable counts as 0, and the registration then goes out as soon as the event loop
    // runs.
    QTimer::singleShot(qEnvironmentVariableIntValue("VUDORAVE_FAKE_CLIENT_DELAY_MS"), [&bus] {
        QDBusMessage registration
            = QDBusMessage::createMethodCall(TaskDaemonConfig::serviceName(), TaskDaemonConfig::daemonObjectPath(),
                TaskDaemonConfig::daemonInterface(), QStringLiteral("connectUsebundleid"));
        registration << QStringLiteral("org.vuviro.FakeClient") << QCoreApplication::applicationFilePath();
        const QDBusMessage reply = bus.call(registration);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            std::fprintf(stderr, "fake client: registration failed: %s\n", qUtf8Printable(reply.errorMessage()));
            QCoreApplication::exit(2);
        }
    });
    return app.exec();
}

#include "FakeClient.moc"
