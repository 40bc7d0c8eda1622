#pragma once

#include "engine/EngineTypes.h"

#include <QRect>

#include <xcb/xcb.h>

#include <array>

namespace screencast {

// The frame shown around the recorded area, just outside it so that it never
// appears in the recording. Four override-redirect strips, not one shaped
// window: XWayland shows a shaped window's cut-away inside as a solid block,
// which would cover (and be recorded over) the area. The server paints them
// from their background colour, and clicks go through them.
class BoundaryFrame {
public:
    BoundaryFrame(xcb_connection_t* connection, xcb_window_t root, QRect area, ColorRef recording, ColorRef paused);
    ~BoundaryFrame();

    BoundaryFrame(const BoundaryFrame&) = delete;
    BoundaryFrame& operator=(const BoundaryFrame&) = delete;

    void moveTo(QRect area);
    void showPaused(bool paused);

private:
    void place(QRect area);

    xcb_connection_t* m_connection;
    std::array<xcb_window_t, 4> m_strips {};
    uint32_t m_recordingPixel;
    uint32_t m_pausedPixel;
    bool m_paused = false;
};

} // namespace screencast
