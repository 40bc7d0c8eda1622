/*
 * Draws a coloured border from four X windows that have no content but their background pixel, so
 * the server repaints them without any drawing code here. Requests only queue up on the
 * connection; the constructor, destructor, move and colour change each end with a flush, while the
 * shared placement step leaves flushing to its callers. The connection is borrowed and must
 * outlive the object.
 */
#include "video/BoundaryFrame.h"

#include <xcb/shape.h>

using screencast::BoundaryFrame;

namespace {

constexpr int borderWidth = 3;

// 24-bit true colour pixels are 0xRRGGBB; 0 means the program set no colour.
uint32_t pixelOf(ColorRef color, uint32_t fallback)
{
    return color == 0 ? fallback : (color & 0xffffffu);
}

} // namespace

BoundaryFrame::BoundaryFrame(
    xcb_connection_t* connection, xcb_window_t root, QRect area, ColorRef recording, ColorRef paused)
    : m_connection(connection)
    , m_recordingPixel(pixelOf(recording, 0xe53935))
    , m_pausedPixel(pixelOf(paused, 0xfbc02d))
{
    // Values must follow the order of the mask's bits: background pixel first, then
    // override-redirect.
    const uint32_t values[] = { m_recordingPixel, 1 };
    for (xcb_window_t& strip : m_strips) {
        strip = xcb_generate_id(connection);
        // X refuses windows of zero size, so each starts as 1x1 and unmapped until it has its real
        // place.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, strip, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        // Clicks pass everywhere.
        xcb_shape_rectangles(
            connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, strip, 0, 0, 0, nullptr);
    }
    place(area);
    for (const xcb_window_t strip : m_strips)
        xcb_map_window(connection, strip);
    xcb_flush(connection);
}

BoundaryFrame::~BoundaryFrame()
{
    for (const xcb_window_t strip : m_strips)
        xcb_destroy_window(m_connection, strip);
    xcb_flush(m_connection);
}

void BoundaryFrame::place(QRect area)
{
    // An area at (100,100) of 200x100 gives an outer box at (97,97) of 206x106. QRect's bottom()
    // is 199 here, so the lower strip starts at 200.
    const QRect outer = area.adjusted(-borderWidth, -borderWidth, borderWidth, borderWidth);
    const QRect strips[] = {
        QRect(outer.left(), outer.top(), outer.width(), borderWidth),
        QRect(outer.left(), area.bottom() + 1, outer.width(), borderWidth),
        QRect(outer.left(), area.top(), borderWidth, area.height()),
        QRect(area.right() + 1, area.top(), borderWidth, area.height()),
    };
    for (size_t i = 0; i < m_strips.size(); ++i) {
        const QRect& strip = strips[i];
        const uint32_t geometry[]
            = { uint32_t(strip.x()), uint32_t(strip.y()), uint32_t(strip.width()), uint32_t(strip.height()) };
        xcb_configure_window(m_connection, m_strips[i],
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
    }
}

void BoundaryFrame::moveTo(QRect area)
{
    place(area);
    xcb_flush(m_connection);
}

void BoundaryFrame::showPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    const uint32_t pixel = paused ? m_pausedPixel : m_recordingPixel;
    for (const xcb_window_t strip : m_strips) {
        xcb_change_window_attributes(m_connection, strip, XCB_CW_BACK_PIXEL, &pixel);
        // A new background pixel alone repaints nothing; clearing does, and zero width and height
        // reach to the window's edges.
        xcb_clear_area(m_connection, 0, strip, 0, 0, 0, 0);
    }
    xcb_flush(m_connection);
}
