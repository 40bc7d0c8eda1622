#include "PulseTestTools.h"

#include <QProcess>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<QProcess>>& tones()
{
    static std::vector<std::unique_ptr<QProcess>> running;
    return running;
}

} // namespace

QByteArray pulsetest::pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        qWarning() << "pactl" << arguments << process.readAllStandardError();
        return QByteArray();
    }
    return process.readAllStandardOutput().trimmed();
}

QString pulsetest::loadModule(const QString& module, const QStringList& arguments)
{
    return QString::fromLatin1(pactl(QStringList { QStringLiteral("load-module"), module } + arguments));
}

void pulsetest::unloadModule(const QString& index)
{
    pactl({ QStringLiteral("unload-module"), index });
}

void pulsetest::playTone(const QString& sink, int frequencyHz, int durationMs)
{
    // sox writes the tone as raw samples; pacat plays them with a short buffer so
    // that the tone starts when the command returns, within a few milliseconds.
    const QString command
        = QStringLiteral("sox -q -n -t raw -r 48000 -c 2 -e signed -b 16 - synth %1 sine %2 | "
                         "pacat --device=%3 --rate=48000 --channels=2 --format=s16le --latency-msec=10")
              .arg(durationMs / 1000.0)
              .arg(frequencyHz)
              .arg(sink);
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("sh"), { QStringLiteral("-c"), command });
    QVERIFY(process->waitForStarted(5000));
    tones().push_back(std::move(process));
}

void pulsetest::waitForTones()
{
    for (const std::unique_ptr<QProcess>& process : tones())
        QVERIFY(process->waitForFinished(30000));
    tones().clear();
}
