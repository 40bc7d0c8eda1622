/*
 * Reads the pixels of an X drawable into a QImage. Request and reply are separate steps, so a
 * caller can send several requests before waiting for the first answer; the size given to the
 * second step must be that of the requested area. The screen grab runs both steps on the root
 * window, after clipping the area to the screen.
 */
#include "windows/XImageGrab.h"

#include "Log.h"
#include "core/XConnection.h"

#include <cstring>

using screencast::XcbReply;

namespace {

// Depth counts only the meaningful bits of a pixel; the server's format list says how many bits it
// takes up in the data, for example 32 for depth 24. 0 means that the list has no such depth.
int bitsPerPixel(xcb_connection_t* c, uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == depth)
            return f.data->bits_per_pixel;
    }
    return 0;
}

} // namespace

QImage screencast::GrabScreenArea(XConnection& x, const QRect& requested)
{
    // X refuses the whole request when any part lies outside the root.
    const QRect area = requested & x.screenArea();
    if (area.isEmpty())
        return QImage();
    xcb_connection_t* c = x.connection();
    // TakeImage() makes the same check without a message; testing here puts the cause in the log
    // and saves a useless request.
    if (xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        Log("Screencast", 2, "the X server sends pixels most significant byte first; the screen cannot be read");
        return QImage();
    }
    QImage image = TakeImage(c, RequestImage(c, x.root(), area), area.size());
    if (image.isNull()) {
        Log("Screencast", 2, "reading the screen at (%d,%d) %dx%d failed", area.x(), area.y(), area.width(),
            area.height());
        return QImage();
    }
    // The root has no alpha, whatever its depth: its fourth byte is no coverage.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

xcb_get_image_cookie_t screencast::RequestImage(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& area)
{
    // The all-ones mask asks for every bit plane. Position and size travel as 16-bit numbers, so
    // the area must fit in them.
    return xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()), int16_t(area.y()),
        uint16_t(area.width()), uint16_t(area.height()), ~0u);
}

QImage screencast::TakeImage(xcb_connection_t* c, xcb_get_image_cookie_t cookie, QSize size)
{
    // With no place given for the error, a refused request shows only as a null reply.
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, nullptr));
    if (!reply || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return QImage();
    // Depth 24 and 32 send a pixel as 32-bit BGRX or BGRA, least significant byte
    // first: exactly QImage's RGB32 and ARGB32 on this machine.
    if ((reply->depth != 24 && reply->depth != 32) || bitsPerPixel(c, reply->depth) != 32) {
        Log("Screencast", 2, "pictures of depth %d cannot be read", reply->depth);
        return QImage();
    }
    const int bytes = xcb_get_image_data_length(reply.get());
    // Rows of 32-bit pixels need no padding: 100 pixels take 400 bytes, and 50 such rows 20000. A
    // shorter reply is turned down below, so the copy cannot read past its end.
    const int stride = size.width() * 4;
    if (size.isEmpty() || bytes < stride * size.height())
        return QImage();
    QImage image(size, reply->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply.get());
    for (int row = 0; row < size.height(); ++row)
        std::memcpy(image.scanLine(row), data + row * stride, size_t(stride));
    return image;
}
