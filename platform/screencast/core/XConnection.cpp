#include "core/XConnection.h"

#include "Log.h"

#include <cstring>

using screencast::XcbReply;
using screencast::XConnection;

std::unique_ptr<XConnection> XConnection::open()
{
    std::unique_ptr<XConnection> x(new XConnection);
    x->m_connection = xcb_connect(nullptr, &x->m_screenNumber);
    if (xcb_connection_has_error(x->m_connection)) {
        Log("Screencast", 2, "no X server answers on DISPLAY");
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x->m_connection));
    for (int skip = 0; skip < x->m_screenNumber && screens.rem; ++skip)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    x->m_root = screens.data->root;
    x->m_screenArea = QRect(0, 0, screens.data->width_in_pixels, screens.data->height_in_pixels);
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(x->m_connection, &x->m_ewmh);
    x->m_ewmhReady = xcb_ewmh_init_atoms_replies(&x->m_ewmh, cookies, nullptr);
    if (!x->m_ewmhReady) {
        Log("Screencast", 2, "the EWMH atoms could not be interned");
        return nullptr;
    }
    return x;
}

XConnection::~XConnection()
{
    // The EWMH wipe frees only what init allocated; the connection is closed here.
    if (m_ewmhReady)
        xcb_ewmh_connection_wipe(&m_ewmh);
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_atom_t screencast::InternAtom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_atom_t XConnection::atom(const char* name)
{
    return InternAtom(m_connection, name);
}
