#pragma once

#include <QRect>
#include <QRegion>
#include <QVector>

#include <xcb/xcb.h>

#include <optional>

class QPainter;

namespace screencast {

// Where a window's content is on the screen; none once the window is gone.
struct WindowPlace {
    QRect area; // the client area in screen pixels
    bool viewable = false;
};
std::optional<WindowPlace> LocateWindow(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window);

// Blacks out windows of a recording: either the listed windows (everything else
// stays), or everything but the listed windows. A window counts with its
// window-manager frame. X11 keeps no picture of covered windows: masking works
// on the rectangles windows have on screen, so a kept window shows whatever
// covers it, and a masked one hides whatever lies over it.
class WindowMasks {
public:
    enum class Keep { AllButListed, OnlyListed };

    WindowMasks(xcb_connection_t* connection, xcb_window_t root, const QVector<quint32>& windows, Keep keep);

    // Looks where the windows are now; true when that differs from the last look.
    bool update();
    // Paints the masks into a picture that shows pictureArea of the screen.
    void paint(QPainter& painter, QRect pictureArea) const;

private:
    xcb_window_t frameOf(xcb_window_t window) const;

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    Keep m_keep;
    QVector<xcb_window_t> m_frames;
    QRegion m_listedArea; // where the listed windows are, in screen pixels
};

} // namespace screencast
