#pragma once

#include <xcb/xcb.h>

#include <memory>

namespace screencast {

// The pointer held for one window of this program: clicks and drags anywhere
// on the screen go to it, except over this program's other windows, which
// still get their own. Given back when this ends.
class PointerGrab {
public:
    // Null when the pointer cannot be had now: another program holds it, or the
    // window is not on the screen.
    static std::unique_ptr<PointerGrab> take(xcb_connection_t* connection, xcb_window_t window);
    ~PointerGrab();

    PointerGrab(const PointerGrab&) = delete;
    PointerGrab& operator=(const PointerGrab&) = delete;

private:
    explicit PointerGrab(xcb_connection_t* connection)
        : m_connection(connection)
    {
    }

    xcb_connection_t* m_connection;
};

} // namespace screencast
