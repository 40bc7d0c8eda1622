#include "FullScreenObserver.h"

#include "CFullScreenCallback.h"
#include "Log.h"

#include <QCoreApplication>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window property.
QVector<quint32> property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    constexpr uint32_t kMaxValues = 64;
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, kMaxValues), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(quint32));
    return QVector<quint32>(values, values + count);
}

} // namespace

FullScreenObserver::FullScreenObserver(QObject* parent)
    : QObject(parent)
{
}

FullScreenObserver::~FullScreenObserver()
{
    if (m_observing && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void FullScreenObserver::startObservingFullScreenChanges()
{
    if (m_observing || !QX11Info::isPlatformX11())
        return;
    xcb_connection_t* connection = QX11Info::connection();
    m_activeWindowAtom = internAtom(connection, "_NET_ACTIVE_WINDOW");
    m_stateAtom = internAtom(connection, "_NET_WM_STATE");
    m_fullScreenAtom = internAtom(connection, "_NET_WM_STATE_FULLSCREEN");
    // The root window's property changes already reach the application: Qt asks for them.
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_observing = true;
    m_lastFullScreen = isFullScreen();
}

bool FullScreenObserver::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    if (notify->window == QX11Info::appRootWindow() && notify->atom == m_activeWindowAtom)
        workspaceFullScreenAppDidChange();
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
    if (!QX11Info::isPlatformX11() || m_stateAtom == XCB_ATOM_NONE)
        return false;
    xcb_connection_t* connection = QX11Info::connection();
    const QVector<quint32> active
        = property32(connection, QX11Info::appRootWindow(), m_activeWindowAtom, XCB_ATOM_WINDOW);
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return false;
    return property32(connection, active.first(), m_stateAtom, XCB_ATOM_ATOM).contains(m_fullScreenAtom);
}
