#pragma once

#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <optional>

// Runs xdotool, which drives the real pointer and keyboard, while the event loop goes on, so the
// program sees what it does. What it printed when it ran and succeeded within ten seconds.
inline std::optional<QString> xdotoolOutput(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted())
        return std::nullopt;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)
        || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline bool xdotool(const QStringList& arguments)
{
    return xdotoolOutput(arguments).has_value();
}

// The pointer pressed at from, moved through the middle to to and let go, with a tenth of a second between the steps.
inline bool xdotoolDrag(const QPoint& from, const QPoint& to)
{
    const auto at = [](const QPoint& p) { return QStringList { QString::number(p.x()), QString::number(p.y()) }; };
    return xdotool(QStringList { "mousemove" } + at(from)
        + QStringList { "mousedown", "1", "sleep", "0.1", "mousemove" } + at((from + to) / 2)
        + QStringList { "sleep", "0.1", "mousemove" } + at(to) + QStringList { "sleep", "0.1", "mouseup", "1" });
}

inline bool xdotoolClick(const QPoint& at)
{
    return xdotool({ "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" });
}
