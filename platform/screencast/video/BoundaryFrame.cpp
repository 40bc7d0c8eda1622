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
    , m_window(xcb_generate_id(connection))
    , m_recordingPixel(pixelOf(recording, 0xe53935))
    , m_pausedPixel(pixelOf(paused, 0xfbc02d))
{
    const QRect outer = area.adjusted(-borderWidth, -borderWidth, borderWidth, borderWidth);
    const uint32_t values[] = { m_recordingPixel, 1 };
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, root, int16_t(outer.x()), int16_t(outer.y()),
        uint16_t(outer.width()), uint16_t(outer.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // Only the border is there: the inside is cut out of the picture, and clicks
    // pass everywhere.
    const xcb_rectangle_t inside = { borderWidth, borderWidth, uint16_t(area.width()), uint16_t(area.height()) };
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, m_window,
        0, 0, 1, &inside);
    xcb_shape_rectangles(
        connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, m_window, 0, 0, 0, nullptr);
    xcb_map_window(connection, m_window);
    xcb_flush(connection);
}

BoundaryFrame::~BoundaryFrame()
{
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
}

void BoundaryFrame::moveTo(QRect area)
{
    const uint32_t position[] = { uint32_t(area.x() - borderWidth), uint32_t(area.y() - borderWidth) };
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(m_connection);
}

void BoundaryFrame::showPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    const uint32_t pixel = paused ? m_pausedPixel : m_recordingPixel;
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
    xcb_flush(m_connection);
}
