/*
 * Listens to X11 events and tells the callback when the active window's full-screen state differs
 * from the last one seen. startObservingFullScreenChanges() has to run first: it looks up the
 * atoms, installs the event filter and records the starting state. After that, each change of the
 * root window's active-window property triggers a fresh check.
 */
#include "FullScreenObserver.h"

#include "CFullScreenCallback.h"
#include "Log.h"
#include "XcbUtils.h"

#include <QCoreApplication>
#include <QX11Info>

FullScreenObserver::FullScreenObserver(QObject* parent)
    : QObject(parent)
{
}

FullScreenObserver::~FullScreenObserver()
{
    // The application object may already be gone at shutdown, and there is then no filter to
    // remove.
    if (m_observing && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void FullScreenObserver::startObservingFullScreenChanges()
{
    if (m_observing || !QX11Info::isPlatformX11())
        return;
    xcb_connection_t* connection = QX11Info::connection();
    m_activeWindowAtom = XcbUtils::atom(connection, "_NET_ACTIVE_WINDOW");
    m_stateAtom = XcbUtils::atom(connection, "_NET_WM_STATE");
    m_fullScreenAtom = XcbUtils::atom(connection, "_NET_WM_STATE_FULLSCREEN");
    // The root window's property changes already reach the application: Qt asks for them.
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_observing = true;
    // Sets the starting point without a report, so the callback hears only of later changes.
    m_lastFullScreen = isFullScreen();
}

bool FullScreenObserver::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client and is masked off: 156 & ~0x80 gives 28,
    // XCB_PROPERTY_NOTIFY.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->window == QX11Info::appRootWindow() && notify->atom == m_activeWindowAtom)
        workspaceFullScreenAppDidChange();
    // False lets Qt go on handling the event; this filter only looks.
    return false;
}

void FullScreenObserver::workspaceFullScreenAppDidChange()
{
    const bool fullScreen = isFullScreen();
    if (fullScreen == m_lastFullScreen)
        return;
    m_lastFullScreen = fullScreen;
    Log("FullScreenObserver", 1, fullScreen ? "in FullScreen" : "out FullScreen");
    if (m_pCallback) {
        Log("FullScreenObserver", 1, "_pCallback onFullScreenChanged");
        m_pCallback->onFullScreenChanged(fullScreen);
    }
}

bool FullScreenObserver::isFullScreen() const
{
    Log("FullScreenObserver", 1, "check isFullScreen");
    // Before observing starts the atoms are still 0, so the answer is false.
    if (!QX11Info::isPlatformX11() || m_stateAtom == XCB_ATOM_NONE)
        return false;
    xcb_connection_t* connection = QX11Info::connection();
    const QVector<quint32> active
        = XcbUtils::property32(connection, QX11Info::appRootWindow(), m_activeWindowAtom, XCB_ATOM_WINDOW);
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return false;
    return XcbUtils::property32(connection, active.first(), m_stateAtom, XCB_ATOM_ATOM).contains(m_fullScreenAtom);
}
