#pragma once

#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

namespace screencast {

class XConnection;

// The pixels of the X screen inside area (screen pixels, as X sees them, whatever
// Qt's scaling), read from the root window; the part of area off the screen is
// left out. A null image when nothing of area is on the screen or the screen's
// format is not 32 bits per pixel true colour.
QImage GrabScreenArea(XConnection& x, const QRect& area);

// Asks for the pixels of area (the drawable's own pixels) in the form TakeImage reads.
xcb_get_image_cookie_t RequestImage(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& area);
// The picture of size that cookie asked for: RGB32 from a drawable of depth 24,
// premultiplied ARGB32 from one of depth 32 (Render's convention for windows with
// alpha). A null image when the server refused or the format is not 32 bits per pixel.
QImage TakeImage(xcb_connection_t* c, xcb_get_image_cookie_t cookie, QSize size);

} // namespace screencast
