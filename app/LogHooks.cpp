/*
 * Receives the log output of two libraries: framework lines go through Log, Qt messages straight
 * to standard output.
 */
#include "LogHooks.h"

#include "Log.h"

#include <QString>

#include <cstdio>

void FrameworkCallBackLog(char* line)
{
    // The line is an argument, not the format, so a percent sign in it is printed unchanged.
    Log("Framework", 1, "%s", line ? line : "");
}

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    Q_UNUSED(type)
    Q_UNUSED(context)
    const QByteArray text = msg.toLocal8Bit();
    if (text.isNull())
        return;
    if (msg.contains(QLatin1String("libpng warning:")) || msg.contains(QLatin1String("Unknown property columns")))
        return;
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
