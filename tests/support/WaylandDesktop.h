#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class XTestWindow;

// The headless Wayland desktop that tests labelled wayland run on (sway with XWayland, started by
// run-isolated.sh): its outputs and what it shows, asked of sway through swaymsg, and clients of
// both kinds shown on it. The native client it starts is killed with it.
class WaylandDesktop {
public:
    WaylandDesktop() = default;
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // The size of the output of that name in pixels; empty when sway has no such output.
    static QSize outputSize(const QString& outputName);

    // Starts a native Wayland client whose picture keeps changing (a spinning disc) and waits
    // until sway shows it; false when it did not show within timeoutMs.
    bool startAnimatedClient(int timeoutMs);
    // Where sway shows the animated client on the desktop; null when it shows none.
    QRect animatedClientRect() const;
    // Ends the animated client; false when sway still showed it after timeoutMs.
    bool stopAnimatedClient(int timeoutMs);

    // Opens a plain X window on XWayland and waits until sway shows it; null when it did not show
    // within timeoutMs.
    static std::unique_ptr<XTestWindow> openXWaylandWindow(const QSize& size, const QByteArray& title, int timeoutMs);
    // Where sway shows that X window on the desktop; null when it shows none.
    static QRect xWaylandWindowRect(quint32 window);

private:
    QProcess m_animatedClient;
};
