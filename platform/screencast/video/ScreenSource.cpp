/*
 * Picks one of two screen readers for the session; displayName matters only to the X11 one and
 * drawPointer only to the portal one.
 */
#include "video/ScreenSource.h"

#include "platform/session/DesktopSession.h"
#include "video/PortalScreenGrabber.h"
#include "video/ScreenGrabber.h"

std::unique_ptr<screencast::ScreenSource> screencast::OpenScreenSource(
    const QByteArray& displayName, QRect area, int frameRate, bool drawPointer, QString* error)
{
    if (desktopsession::ScreenThroughPortal())
        return PortalScreenGrabber::open(area, frameRate, drawPointer, error);
    return ScreenGrabber::open(displayName, area, frameRate, error);
}
