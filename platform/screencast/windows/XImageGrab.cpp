#include "windows/XImageGrab.h"

#include "Log.h"
#include "core/XConnection.h"

#include <cstring>

using screencast::XcbReply;

namespace {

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
    if (xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        Log("Screencast", 2, "the X server sends pixels most significant byte first; the screen cannot be read");
        return QImage();
    }
    const xcb_get_image_cookie_t cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(area.x()),
        int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u);
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, nullptr));
    if (!reply) {
        Log("Screencast", 2, "reading the screen at (%d,%d) %dx%d failed", area.x(), area.y(), area.width(),
            area.height());
        return QImage();
    }
    // Depth 24 and 32 screens send a pixel as 32-bit BGRX, least significant byte
    // first: exactly QImage's RGB32 on this machine.
    if ((reply->depth != 24 && reply->depth != 32) || bitsPerPixel(c, reply->depth) != 32) {
        Log("Screencast", 2, "the screen's pixel format (depth %d) cannot be read", reply->depth);
        return QImage();
    }
    const int bytes = xcb_get_image_data_length(reply.get());
    const int stride = area.width() * 4;
    if (bytes < stride * area.height())
        return QImage();
    QImage image(area.size(), QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply.get());
    for (int row = 0; row < area.height(); ++row)
        std::memcpy(image.scanLine(row), data + row * stride, size_t(stride));
    return image;
}
