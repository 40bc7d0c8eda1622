/*
 * Opens the engine's own X connection and answers questions about its screen and atoms. open()
 * settles the connection and root window that the later queries rely on. The EWMH atoms and the
 * named ones are interned on first use and kept; one mutex covers both, while the geometry query
 * does not take it.
 */
#include "core/XConnection.h"

#include "Log.h"

#include <cstring>

using screencast::XcbReply;
using screencast::XConnection;

std::unique_ptr<XConnection> XConnection::open(const QByteArray& displayName)
{
    std::unique_ptr<XConnection> x(new XConnection);
    x->m_connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &x->m_screenNumber);
    // xcb_connect gives an object even when it fails; the early return leaves it to the destructor
    // to disconnect.
    if (xcb_connection_has_error(x->m_connection)) {
        Log("Screencast", 2, "no X server answers at \"%s\"",
            displayName.isEmpty() ? qgetenv("DISPLAY").constData() : displayName.constData());
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x->m_connection));
    // Steps to the screen the display name chose: for :0.1 the number is 1, so one step. Running
    // out of screens gives null.
    for (int skip = 0; skip < x->m_screenNumber && screens.rem; ++skip)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    x->m_root = screens.data->root;
    x->m_openingScreenArea = QRect(0, 0, screens.data->width_in_pixels, screens.data->height_in_pixels);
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

bool XConnection::broken() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

QRect XConnection::screenArea() const
{
    // The screen's size changes with the displays; a connection kept open must ask.
    XcbReply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
    return root ? QRect(0, 0, root->width, root->height) : m_openingScreenArea;
}

xcb_ewmh_connection_t* XConnection::ewmh()
{
    std::lock_guard<std::mutex> lock(m_atomsMutex);
    // The flag stays false after a failure, so the next call tries again.
    if (!m_ewmhReady) {
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(m_connection, &m_ewmh);
        m_ewmhReady = xcb_ewmh_init_atoms_replies(&m_ewmh, cookies, nullptr);
        if (!m_ewmhReady) {
            Log("Screencast", 2, "the EWMH atoms could not be interned");
            return nullptr;
        }
    }
    return &m_ewmh;
}

xcb_atom_t XConnection::atom(const char* name)
{
    // Held across the round trip, so two threads asking for the same new name send one request.
    std::lock_guard<std::mutex> lock(m_atomsMutex);
    auto known = m_atoms.find(name);
    if (known != m_atoms.end())
        return known->second;
    const xcb_atom_t atom = InternAtom(m_connection, name);
    // A failed answer is not kept; a later call asks again.
    if (atom != XCB_ATOM_NONE)
        m_atoms.emplace(name, atom);
    return atom;
}

xcb_atom_t screencast::InternAtom(xcb_connection_t* c, const char* name)
{
    // The 0 makes the server create a missing atom rather than answer with none.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
