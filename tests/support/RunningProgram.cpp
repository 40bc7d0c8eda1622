/*
 * Runs a program as a child process and drives it through the command line tools xdotool and
 * xwininfo. windows() lists its windows by process id, waitForWindow() picks one by the size
 * geometryOf() measures, and the id it returns is what click() takes. No window data is kept, so
 * each call asks the X server again.
 */
#include "RunningProgram.h"

#include "Xdotool.h"

RunningProgram::RunningProgram(const QString& executable, const QString& logPath)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(logPath, QIODevice::Append);
    m_process.start(executable, QStringList());
    m_process.waitForStarted();
}

RunningProgram::~RunningProgram()
{
    if (!isRunning())
        return;
    m_process.kill();
    m_process.waitForFinished();
}

QList<quint32> RunningProgram::windows() const
{
    QList<quint32> found;
    if (!isRunning())
        return found;
    // With --all a window must match both the process id and the class pattern, where "." accepts
    // any class that is not empty.
    const std::optional<QString> listed = xdotoolOutput(
        { "search", "--all", "--onlyvisible", "--pid", QString::number(m_process.processId()), "--class", "." });
    // Without SkipEmptyParts the newline that ends the output would add a window 0.
    for (const QString& id : listed.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        found.append(id.toUInt());
    return found;
}

quint32 RunningProgram::waitForWindow(const QSize& size, int timeoutMs) const
{
    quint32 window = 0;
    // Found, or the program is gone: either way window says it.
    (void)QTest::qWaitFor(
        [&] {
            for (const quint32 candidate : windows()) {
                if (geometryOf(candidate).size() == size) {
                    window = candidate;
                    return true;
                }
            }
            // True also ends the wait once the program has exited, leaving window at 0.
            return !isRunning();
        },
        timeoutMs);
    return window;
}

QRect RunningProgram::geometryOf(quint32 window)
{
    // xwininfo, unlike xdotool, tells where a framed window's inside really is.
    QProcess info;
    info.start(QStringLiteral("xwininfo"), { "-id", QString::number(window) });
    if (!QTest::qWaitFor([&] { return info.state() == QProcess::NotRunning; }, 10000) || info.exitCode() != 0)
        return QRect();
    QHash<QString, int> values;
    // Cuts at the first colon: "  Width: 720" is stored as "Width" with 720, and text that is no
    // number as 0.
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        values.insert(line.section(QLatin1Char(':'), 0, 0).trimmed(), line.section(QLatin1Char(':'), 1).toInt());
    return QRect(values.value("Absolute upper-left X"), values.value("Absolute upper-left Y"), values.value("Width"),
        values.value("Height"));
}

bool RunningProgram::click(quint32 window, const QPoint& at)
{
    return xdotool({ "mousemove", "--window", QString::number(window), QString::number(at.x()), QString::number(at.y()),
        "click", "1" });
}
