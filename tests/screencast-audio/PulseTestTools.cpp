/*
 * Runs pactl, sox and paplay to set up devices on the sound server and play tones into them.
 * Changes to the server go through pactl(), whose trimmed output gives the module index or the
 * default device name needed to undo them later. Players started by playTone() stay in one list
 * shared by the whole process until waitForTones() has seen them end.
 */
#include "PulseTestTools.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

namespace {

std::vector<std::unique_ptr<QProcess>>& tones()
{
    static std::vector<std::unique_ptr<QProcess>> running;
    return running;
}

} // namespace

// Waits up to 10 s. A timeout or a non-zero exit logs a warning and gives an empty result, which
// unplug() and restore() take as nothing to undo.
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

// Members initialise in declaration order, which matters here: feed() and source() read m_name,
// and the remap source needs its sink to exist first. For "tst_lost" the source listens to
// tst_lost_feed.monitor.
pulsetest::TestMicrophone::TestMicrophone(const QString& name)
    : m_name(name)
    , m_sinkModule(loadModule(QStringLiteral("module-null-sink"), { QStringLiteral("sink_name=") + feed() }))
    , m_sourceModule(loadModule(QStringLiteral("module-remap-source"),
          { QStringLiteral("master=%1.monitor").arg(feed()), QStringLiteral("source_name=") + source() }))
{
}

pulsetest::TestMicrophone::~TestMicrophone()
{
    unplug();
    unloadModule(m_sinkModule);
}

void pulsetest::TestMicrophone::unplug()
{
    if (!m_sourceModule.isEmpty())
        unloadModule(std::exchange(m_sourceModule, QString()));
}

pulsetest::DefaultDevice::DefaultDevice(const QString& kind, const QString& device)
    : m_kind(kind)
    , m_previous(QString::fromUtf8(pactl({ QStringLiteral("get-default-") + kind })))
{
    pactl({ QStringLiteral("set-default-") + kind, device });
}

// Emptying m_previous makes a second call do nothing, so the destructor does not set the default
// again after an early restore().
void pulsetest::DefaultDevice::restore()
{
    if (!m_previous.isEmpty())
        pactl({ QStringLiteral("set-default-") + m_kind, std::exchange(m_previous, QString()) });
}

void pulsetest::playTone(const QString& sink, int frequencyHz, int durationMs)
{
    // The tone is made first and played from a generous buffer, so that it has no
    // gaps even on a busy machine. Half of full scale, so that a lossy codec
    // does not clip it and two tones mixed keep their levels.
    static QTemporaryDir folder;
    // Each pair of pitch and length is made once per run: 440 Hz for 1000 ms is tone-440-1000.wav.
    const QString path = folder.filePath(QStringLiteral("tone-%1-%2.wav").arg(frequencyHz).arg(durationMs));
    if (!QFile::exists(path)) {
        const int made = QProcess::execute(QStringLiteral("sox"),
            { "-q", "-n", "-r", "48000", "-c", "2", "-b", "16", path, "synth", QString::number(durationMs / 1000.0),
                "sine", QString::number(frequencyHz), "vol", "0.5" });
        QCOMPARE(made, 0);
    }
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("paplay"), { "--device=" + sink, "--latency-msec=200", path });
    QVERIFY(process->waitForStarted(5000));
    tones().push_back(std::move(process));
}

void pulsetest::waitForTones()
{
    for (const std::unique_ptr<QProcess>& process : tones())
        QVERIFY(process->waitForFinished(30000));
    tones().clear();
}
