#pragma once

#include <QImage>
#include <QRect>

namespace screencast {

class XConnection;

// The pixels of the X screen inside area (screen pixels, as X sees them, whatever
// Qt's scaling), read from the root window; the part of area off the screen is
// left out. A null image when nothing of area is on the screen or the screen's
// format is not 32 bits per pixel true colour.
QImage GrabScreenArea(XConnection& x, const QRect& area);

} // namespace screencast
