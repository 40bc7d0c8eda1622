#pragma once

#include "engine/EngineTypes.h"

#include <QString>
#include <QVector>

#include <xcb/xproto.h>

namespace screencast {

class XConnection;

// What a window is for, from _NET_WM_WINDOW_TYPE (normal when unset, as EWMH says).
enum class WindowRole {
    Normal,
    Dialog,
    Auxiliary, // tool, utility, toolbar, menu, splash, notification
    Panel, // desktop background and docks: part of the desktop, not an application window
};

// One top-level client window as the X server and the window manager describe it.
struct TopLevelWindow {
    quint32 id = 0;
    QString title;
    QString owner; // the application: WM_CLASS, else the process name
    int processId = 0; // 0 when the client does not say
    int desktop = 0; // -1: on every desktop
    CRect bounds; // the client area in screen pixels, right and bottom exclusive
    bool viewable = false; // mapped, and so are its ancestors
    bool minimised = false;
    bool onCurrentDesktop = true;
    WindowRole role = WindowRole::Normal;
};

// Whether the user can see the window now: viewable, not minimised, on the
// current desktop and with some area on the screen.
bool IsShown(const TopLevelWindow& window, const CRect& screen);

// Reads the top-level windows of the X screen. With an EWMH window manager the
// list is its client list in stacking order; without one, the mapped children
// of the root (or the client inside each frame of a window manager without EWMH).
class TopLevelWindows {
public:
    explicit TopLevelWindows(XConnection& x);

    // The client windows, front first.
    QVector<quint32> stackingOrder();
    // The facts of each window, in the given order; windows gone by now are left out.
    QVector<TopLevelWindow> describe(const QVector<quint32>& ids);
    // The whole X screen.
    CRect screenRect() const;

private:
    bool windowManagerRuns();
    QVector<quint32> rootChildren();
    quint32 clientOf(quint32 frame);
    bool hasWmState(quint32 window);

    XConnection& m_x;
};

} // namespace screencast
