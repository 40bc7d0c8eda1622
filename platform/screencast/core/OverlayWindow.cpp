#include "core/OverlayWindow.h"

#include "core/XConnection.h"
#include "platform/session/DesktopSession.h"

#include <QWidget>
#include <QX11Info>

void screencast::KeepOnEveryDesktop(QWidget* widget)
{
    if (!QX11Info::isPlatformX11())
        return;
    xcb_connection_t* c = QX11Info::connection();
    const xcb_window_t window = xcb_window_t(widget->winId());
    // EWMH: desktop 0xFFFFFFFF is every desktop; a window manager reads it when the window maps.
    const uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, InternAtom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);
}

bool screencast::CompositingRuns()
{
    // On Wayland the desktop composites XWayland's windows with their alpha,
    // and shows a shaped window's cut-away parts black: XWayland has no
    // compositing manager of its own to say so.
    return QX11Info::isPlatformX11() && (QX11Info::isCompositingManagerRunning() || desktopsession::IsWayland());
}
