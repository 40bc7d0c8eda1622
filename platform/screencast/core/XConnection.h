#pragma once

#include "core/XcbReply.h"

#include <QByteArray>
#include <QRect>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace screencast {

// The atom of name, interned on connection c; XCB_ATOM_NONE when the server does not answer.
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name);

// A connection of the engine's own to the X server. Separate from Qt's so that
// queries never depend on which platform plug-in the program runs on, and never
// interleave with Qt's requests. xcb connections may be used from any thread.
class XConnection {
public:
    // Null when no X server answers at displayName (empty: the one DISPLAY names).
    static std::unique_ptr<XConnection> open(const QByteArray& displayName = QByteArray());
    ~XConnection();

    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    int screenNumber() const { return m_screenNumber; }
    bool broken() const;
    // The root window's area now; as at the connection's opening when the server does not answer.
    QRect screenArea() const;
    // The EWMH atoms, interned on first use; null when the server does not answer.
    xcb_ewmh_connection_t* ewmh();
    // Interned once per connection.
    xcb_atom_t atom(const char* name);

private:
    XConnection() = default;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screenNumber = 0;
    QRect m_openingScreenArea;
    std::mutex m_atomsMutex; // guards what follows
    xcb_ewmh_connection_t m_ewmh {};
    bool m_ewmhReady = false;
    std::map<std::string, xcb_atom_t> m_atoms;
};

} // namespace screencast
