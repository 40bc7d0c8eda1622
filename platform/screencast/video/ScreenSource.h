#pragma once

#include "core/FfmpegPtr.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace screencast {

// Where a recording reads the screen: one picture of its area per frame slot,
// paced by the source, in 32-bit BGRx rows. Opened on the program's thread,
// then read on one capture thread.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    // Waits for the next frame slot and reads the area into packet.
    virtual bool grab(AVPacket* packet) = 0;
    // Reads from another place of the same size from the next grab on; the place must lie on the screen.
    virtual void moveTo(QPoint topLeft) = 0;
    virtual QRect area() const = 0;
    // Bytes from one row of a picture to the next.
    int stride() const { return area().width() * 4; }
    // What changed on the screen in the pictures grabbed since the last call,
    // in screen pixels, when the source itself knows; none when the X server's
    // reports must tell.
    virtual std::optional<QRect> takeChanged() { return std::nullopt; }
    // Whether the pictures already show the pointer, drawn by the desktop.
    virtual bool showsPointer() const { return false; }
};

// The source of this session: the desktop's screen-cast portal on Wayland
// (desktopsession::ScreenThroughPortal), which may ask the user, else x11grab on displayName.
// drawPointer: whether the recording shows the pointer. Null, with error
// filled, when the area cannot be read.
std::unique_ptr<ScreenSource> OpenScreenSource(
    const QByteArray& displayName, QRect area, int frameRate, bool drawPointer, QString* error);

} // namespace screencast
