#pragma once

#include <QProcess>
#include <QStringList>
#include <QtTest>

// Runs xdotool, which drives the real pointer and keyboard, while the event loop goes on, so the
// program sees what it does. True when it ran and succeeded within ten seconds.
inline bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted())
        return false;
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
