#pragma once

#include <QVector>

#include <memory>
#include <mutex>

namespace screencast {

// The windows of this program that a recording of everything but some windows keeps out: the
// control bar, the floating panel, the window picker, the size tip. Followed from the first ask
// on, so that a window shown after a recording started is left out as soon as it is on screen.
// A canvas's drawings, popups and tool tips stay in the picture.
class OwnWindows {
public:
    // The program's windows, followed on its thread from now on; a list that stays empty when
    // the program has no widgets. Program's thread.
    static std::shared_ptr<const OwnWindows> follow();

    // The windows that have an X window now, but those in kept (the webcam). Any thread.
    QVector<quint32> windows(const QVector<quint32>& kept) const;

private:
    class Follower;

    mutable std::mutex m_mutex;
    QVector<quint32> m_windows;
};

} // namespace screencast
