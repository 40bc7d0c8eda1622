#pragma once

#include "windows/DesktopBeneath.h"

#include <QHash>
#include <QRect>
#include <QRegion>
#include <QVector>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace screencast {

// Where a window's content is on the screen; none once the window is gone.
struct WindowPlace {
    QRect area; // the client area in screen pixels
    bool viewable = false;
};
std::optional<WindowPlace> LocateWindow(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window);

// The windows a recording masks, asked at every look: the program shows windows of its own
// after a recording starts. Called on the capture thread.
using MaskedWindows = std::function<QVector<quint32>()>;

// Masks windows of a recording: either the listed windows (everything else stays), or
// everything but the listed windows. A window counts with its window-manager frame; a listed
// window inside another program's window (a tray icon in its tray host) is not masked, since
// the host's picture holds it and nothing lies beneath it to show instead. Masking works on
// the rectangles windows have on screen, so a kept window shows whatever covers it. A window
// left out shows what lies beneath it where a compositing manager keeps the pictures of covered
// windows (given beneath), else black, as does everything around the kept windows.
class WindowMasks {
public:
    enum class Keep { AllButListed, OnlyListed };

    // beneath: what the desktop shows beneath left-out windows; none: they are black.
    WindowMasks(xcb_connection_t* connection, xcb_window_t root, MaskedWindows windows, Keep keep,
        std::unique_ptr<DesktopBeneath> beneath = nullptr);

    // Looks where the windows are now, and at what lies beneath those left out; true when the
    // masks differ from the last look. Called after each grab: a window that moved in between
    // may still stand at its former place in the picture, so the masks cover both places until
    // the next look.
    bool update();
    // Where what lies beneath the masks changed at the last look, in screen pixels.
    QRect changedBeneath() const { return m_changedBeneath; }
    // Paints the masks into a picture that shows pictureArea of the screen.
    void paint(QPainter& painter, QRect pictureArea) const;

private:
    // Where the listed windows stand now, in screen pixels; shown gets their outermost windows.
    QRegion listedArea(QVector<xcb_window_t>& shown);
    struct Ancestry {
        xcb_window_t parent = XCB_WINDOW_NONE;
        xcb_window_t outermost = XCB_WINDOW_NONE;
        bool embedded = false; // inside another program's window
    };
    // The window's outermost ancestor below the root: its window-manager frame, or the window
    // itself when it has none. None when the window is gone.
    Ancestry ancestryOf(xcb_window_t window, xcb_window_t parent) const;

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    MaskedWindows m_windows;
    Keep m_keep;
    std::unique_ptr<DesktopBeneath> m_beneath;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    // The outermost window of each listed window, kept while its parent stays: a
    // window manager reparents a window when it maps it.
    QHash<xcb_window_t, Ancestry> m_ancestry;
    std::optional<QRegion> m_lastListedArea; // as the last look found it
    QRegion m_maskedListedArea; // the listed area the masks treat as listed
    bool m_showsBeneath = false;
    QRect m_changedBeneath;
};

} // namespace screencast
