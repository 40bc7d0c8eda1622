#pragma once

#include "core/FfmpegPtr.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <memory>

namespace screencast {

// Reads the screen through libavdevice's x11grab: one picture per frame slot,
// paced by x11grab itself, in 32-bit BGRx rows through shared memory. x11grab's
// pacing clock starts when it opens, so open it only when reading begins.
// Used on one thread.
class ScreenGrabber {
public:
    // area must lie on the screen. Null, with error filled, when x11grab cannot read it.
    static std::unique_ptr<ScreenGrabber> open(
        const QByteArray& displayName, QRect area, int frameRate, QString* error);

    // Waits for the next frame slot and reads the area into packet.
    bool grab(AVPacket* packet);
    // Reads from another place of the same size from the next grab on; the place must lie on the screen.
    void moveTo(QPoint topLeft);
    QRect area() const { return m_area; }
    // Bytes from one row of a picture to the next.
    int stride() const { return m_area.width() * 4; }

private:
    ScreenGrabber() = default;

    AVInputPtr m_input;
    QRect m_area;
};

} // namespace screencast
