#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>

// The kind of desktop session the program believes it runs in, as its environment says, for as
// long as the object lives; the variables are as they were afterwards. The program's windows
// still show on the test's X server.
class SessionEnvironment {
public:
    enum Kind {
        X11,
        // Wayland as WAYLAND_DISPLAY says; the screen comes through the portal.
        WaylandDisplay,
        // Wayland as the session type says; the screen comes through the portal.
        WaylandSessionType,
        // Wayland, with the screen read from XWayland all the same.
        WaylandCapturingX11,
    };

    explicit SessionEnvironment(Kind kind)
    {
        for (auto& [name, value] : m_saved)
            value = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        for (const auto& saved : m_saved)
            qunsetenv(saved.first);
        if (kind == WaylandDisplay || kind == WaylandCapturingX11)
            qputenv("WAYLAND_DISPLAY", "wayland-test");
        if (kind == WaylandSessionType)
            qputenv("XDG_SESSION_TYPE", "wayland");
        if (kind == WaylandCapturingX11)
            qputenv("VUDORAVE_CAPTURE", "x11");
    }

    ~SessionEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    SessionEnvironment(const SessionEnvironment&) = delete;
    SessionEnvironment& operator=(const SessionEnvironment&) = delete;

private:
    std::array<std::pair<const char*, std::optional<QByteArray>>, 3> m_saved { {
        { "WAYLAND_DISPLAY", std::nullopt },
        { "XDG_SESSION_TYPE", std::nullopt },
        { "VUDORAVE_CAPTURE", std::nullopt },
    } };
};
