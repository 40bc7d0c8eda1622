#pragma once

#include "core/OwnedFd.h"

#include <QDBusObjectPath>
#include <QRect>
#include <QString>

#include <memory>

namespace screencast {

// One monitor shared by the desktop through org.freedesktop.portal.ScreenCast:
// the session, the PipeWire node that carries its pictures and a connection to
// that PipeWire. The session ends with this object. The user may be asked
// (the desktop's own dialog) while open() runs; it runs a local event loop on
// the calling thread until the desktop answers.
class ScreenCastPortal {
public:
    enum class Pointer { Drawn, Hidden };

    // Null, with error filled, when the desktop has no such portal, the user
    // cancelled or the desktop refused.
    static std::unique_ptr<ScreenCastPortal> open(Pointer pointer, QString* error);
    ~ScreenCastPortal();

    ScreenCastPortal(const ScreenCastPortal&) = delete;
    ScreenCastPortal& operator=(const ScreenCastPortal&) = delete;

    uint32_t nodeId() const { return m_nodeId; }
    // Where the monitor lies on the desktop, in the desktop's (and XWayland's)
    // coordinates; null when the portal does not say.
    QRect monitorArea() const { return m_monitorArea; }
    // The connection to the PipeWire that serves the node, taken once.
    OwnedFd takePipeWire() { return std::move(m_pipeWire); }

private:
    ScreenCastPortal() = default;

    QDBusObjectPath m_session;
    uint32_t m_nodeId = 0;
    QRect m_monitorArea;
    OwnedFd m_pipeWire;
};

} // namespace screencast
