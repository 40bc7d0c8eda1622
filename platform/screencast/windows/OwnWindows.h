#pragma once

#include <QVector>

namespace screencast {

// The windows of this program that a recording of everything but some windows keeps out: the
// control bar, the floating panel, the window picker. Each top-level window gets its X window now,
// so one not shown yet is listed too. The windows in kept (the webcam) stay in the picture, and so
// do a canvas's drawings, popups and tool tips.
QVector<quint32> OwnWindows(const QVector<quint32>& kept);

} // namespace screencast
