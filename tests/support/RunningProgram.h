#pragma once

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

// The real program started as a user starts it (in the environment the test runs in, so in its
// home) and driven from outside: its windows found by process and size, pressed with the real
// pointer through xdotool. Killed with its owner.
class RunningProgram {
public:
    // Its standard output and error go to logPath.
    RunningProgram(const QString& executable, const QString& logPath);
    ~RunningProgram();

    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // The first visible window of the program whose inside has that size, waited for while the
    // event loop runs; 0 when none showed within timeoutMs.
    quint32 waitForWindow(const QSize& size, int timeoutMs) const;
    // Every visible window of the program.
    QList<quint32> windows() const;

    // The window's inside on the screen; null when it is gone.
    static QRect geometryOf(quint32 window);
    // Moves the real pointer to that point of the window's inside and clicks there.
    static bool click(quint32 window, const QPoint& at);

private:
    QProcess m_process;
};

// The inside of the program's windows and where they take their clicks.
namespace programlayout {
inline const QSize FrameSize(720, 301);
inline const QPoint VideoTile(96, 121);
inline const QPoint FullScreenButton(62, 96);
inline const QPoint RecordButton(631, 99);
inline const QSize BarSize(714, 44);
inline const QPoint StopButton(66, 21);
inline const QSize PreviewSize(970, 570);
} // namespace programlayout
