#include "canvas/PointerGrab.h"

#include "core/XcbReply.h"

using screencast::PointerGrab;

std::unique_ptr<PointerGrab> PointerGrab::take(xcb_connection_t* connection, xcb_window_t window)
{
    const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION
        | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    // Owner events: a window of this program under the pointer gets the event
    // itself, so the program's control bar stays usable.
    const xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(connection, 1, window, events, XCB_GRAB_MODE_ASYNC,
        XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME);
    const XcbReply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(connection, cookie, nullptr));
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS)
        return nullptr;
    return std::unique_ptr<PointerGrab>(new PointerGrab(connection));
}

PointerGrab::~PointerGrab()
{
    xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}
