/*
 * Opens its own X connection and creates one bare window on it, which stays hidden until map().
 * The properties are set before that, so a window manager finds them when the window appears. xcb
 * buffers requests, so the constructor, map() and the destructor each flush.
 */
#include "XTestWindow.h"

#include <cstdlib>
#include <cstring>

XTestWindow::XTestWindow(const char* display, const QRect& geometry, const QByteArray& title, const QByteArray& wmClass,
    quint32 processId, quint32 backgroundRgb)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display, &screenNumber);
    // xcb_connect gives an object even on failure, which the destructor still has to disconnect;
    // m_window stays 0, so isOpen() is false.
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    const uint32_t background = backgroundRgb;
    // The server paints the background pixel itself, so the window needs no drawing code.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(geometry.x()),
        int16_t(geometry.y()), uint16_t(geometry.width()), uint16_t(geometry.height()), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_NAME"), utf8, 8,
        uint32_t(title.size()), title.constData());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
        uint32_t(wmClass.size()), wmClass.constData());
    xcb_change_property(
        m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &processId);
    // Asks the window manager to keep the position given rather than place the window itself.
    const uint32_t sizeHints[18] = { 1 | 4, uint32_t(geometry.x()), uint32_t(geometry.y()) };
    // Flags 1 and 4 mark the position as chosen by user and program; the remaining words of the
    // structure are zero.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
        32, 18, sizeHints);
    xcb_flush(m_connection);
}

XTestWindow::~XTestWindow()
{
    if (m_window)
        xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
    xcb_disconnect(m_connection);
}

void XTestWindow::map()
{
    xcb_map_window(m_connection, m_window);
    xcb_flush(m_connection);
}

xcb_atom_t XTestWindow::atom(const char* name)
{
    // The 0 lets the server create a name it does not know yet. Waiting for the reply costs a
    // round trip, and the caller must free it.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}
