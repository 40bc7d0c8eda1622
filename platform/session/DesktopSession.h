#pragma once

// What kind of desktop session the program runs in, as the session's
// environment says. The program's windows go through X11 either way (XWayland
// on Wayland); what differs is what the desktop lets a program see and take.

#include <QByteArray>
#include <QtGlobal>

namespace desktopsession {

// A Wayland session: global key grabs and other programs' windows are out of
// reach there.
inline bool IsWayland()
{
    return !qgetenv("WAYLAND_DISPLAY").isEmpty() || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

// Whether the screen is read through the desktop's screen-cast portal rather
// than from the X server, which sees only its own clients on Wayland.
// VUDORAVE_CAPTURE=x11 asks for the X server all the same.
inline bool ScreenThroughPortal()
{
    return IsWayland() && qgetenv("VUDORAVE_CAPTURE") != "x11";
}

} // namespace desktopsession
