#pragma once

#include "engine/EngineTypes.h"

#include <QRect>

#include <xcb/xcb.h>

namespace screencast {

// The frame shown around the recorded area, just outside it so that it never
// appears in the recording. A shaped override-redirect window: the server
// paints it from its background colour, and clicks go through it.
class BoundaryFrame {
public:
    BoundaryFrame(xcb_connection_t* connection, xcb_window_t root, QRect area, ColorRef recording, ColorRef paused);
    ~BoundaryFrame();

    BoundaryFrame(const BoundaryFrame&) = delete;
    BoundaryFrame& operator=(const BoundaryFrame&) = delete;

    void moveTo(QRect area);
    void showPaused(bool paused);

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    uint32_t m_recordingPixel;
    uint32_t m_pausedPixel;
    bool m_paused = false;
};

} // namespace screencast
