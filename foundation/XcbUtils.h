#pragma once

#include <QVector>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Frees an xcb reply, which the caller owns and must release with free().
struct XcbReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply> using XcbReplyPtr = std::unique_ptr<Reply, XcbReplyFree>;

// Small round trips to the X server that window levels and the full-screen watch share.
class XcbUtils {
public:
    XcbUtils() = delete;

    // The atom of name; XCB_ATOM_NONE when the server gives none.
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name);
    // The 32-bit values of a window property (at most 64); empty when it is absent or of another format.
    static QVector<quint32> property32(
        xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type);
    // The child of the root window that holds window: the window manager's frame around it, or
    // the window itself when it has none. XCB_WINDOW_NONE when the server does not know it.
    static xcb_window_t topLevelAncestor(xcb_connection_t* connection, xcb_window_t window);
};
