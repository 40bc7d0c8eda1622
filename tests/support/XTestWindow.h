#pragma once

#include <QByteArray>
#include <QRect>

#include <xcb/xcb.h>

// A top-level window made with plain xcb, as another program would make it: on its
// own connection (so on any display), with the title, class, process id and, on a
// true-colour screen, the background (0xRRGGBB) given.
class XTestWindow {
public:
    XTestWindow(const char* display, const QRect& geometry, const QByteArray& title, const QByteArray& wmClass,
        quint32 processId, quint32 backgroundRgb = 0xffffff);
    ~XTestWindow();

    XTestWindow(const XTestWindow&) = delete;
    XTestWindow& operator=(const XTestWindow&) = delete;

    bool isOpen() const { return m_window != 0; }
    quint32 id() const { return m_window; }
    void map();

private:
    xcb_atom_t atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
};
