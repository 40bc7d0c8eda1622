#pragma once

#include "core/XcbReply.h"

#include <QRect>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>

namespace screencast {

// The atom of name, interned on connection c; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name);

// The engine's own connection to the X server, with the EWMH atoms interned.
// Separate from Qt's so that queries never depend on which platform plug-in
// the program runs on, and never interleave with Qt's requests.
class XConnection {
public:
    // Null when no X server answers.
    static std::unique_ptr<XConnection> open();
    ~XConnection();

    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    xcb_ewmh_connection_t* ewmh() { return &m_ewmh; }
    xcb_window_t root() const { return m_root; }
    int screenNumber() const { return m_screenNumber; }
    // The root window's area as the server gave it when this connection opened.
    QRect screenArea() const { return m_screenArea; }
    xcb_atom_t atom(const char* name);

private:
    XConnection() = default;

    xcb_connection_t* m_connection = nullptr;
    xcb_ewmh_connection_t m_ewmh {};
    bool m_ewmhReady = false;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screenNumber = 0;
    QRect m_screenArea;
};

} // namespace screencast
