#pragma once

#include "core/XConnection.h"

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <QSet>
#include <QVector>

#include <xcb/xcb.h>

#include <memory>
#include <vector>

class QPainter;

namespace screencast {

// What the desktop shows beneath some of its windows, as if they were not there: the other
// top-level windows from the pictures that a compositing manager has the X server keep of them
// (X Composite), bottom to top, over the desktop's background picture. Without a compositing
// manager X keeps no picture of what a window covers, and there is nothing to show.
// Only the area asked for is read, and of it only what changed since: the windows' X Damage and
// the root's notices say what. Used on one thread; the X connection and its events are its own.
class DesktopBeneath {
public:
    // Null when no X server answers at displayName, it lacks Composite, Damage or XFixes, or
    // the screen is read through the desktop's screen-cast portal.
    static std::unique_ptr<DesktopBeneath> open(const QByteArray& displayName);
    ~DesktopBeneath();

    DesktopBeneath(const DesktopBeneath&) = delete;
    DesktopBeneath& operator=(const DesktopBeneath&) = delete;

    // Whether a recording on x's display would show what lies beneath left-out windows now.
    static bool showsBeneath(XConnection& x);

    // Follows area (screen pixels) beneath the top-level windows leftOut and reads what changed
    // there since the last call. Returns the part of area whose picture changed: all of it when
    // area, the windows left out or the windows over it changed. Empty while nothing composites.
    QRegion update(const QRegion& area, const QVector<xcb_window_t>& leftOut);
    // Whether the last update read what lies beneath: a compositing manager runs.
    bool shows() const { return m_compositing; }
    // Draws area, as the last update read it, into a picture whose top-left is origin on the screen.
    void paint(QPainter& painter, const QRegion& area, QPoint origin) const;

private:
    class ServerResource;
    struct Window;
    struct Background;

    explicit DesktopBeneath(std::unique_ptr<XConnection> x);
    // Whether a compositing manager runs on the connection's screen: it owns _NET_WM_CM_Sn.
    static bool compositingRuns(XConnection& x);
    bool setUp();
    // Reads the events that came; upToNow: also those the server sent until now.
    void readEvents(bool upToNow);
    void handle(const xcb_generic_event_t* event);
    // Lists the windows over the area anew; what differs is read again.
    void listWindows();
    Window* findWindow(xcb_window_t id);
    void readBackground();
    // Reads the pictures of changed, bottom to top, into m_picture.
    void compose(const QRegion& changed);

    const std::unique_ptr<XConnection> m_x;
    xcb_connection_t* const m_connection;
    xcb_atom_t m_managerSelection = XCB_ATOM_NONE;
    QVector<xcb_atom_t> m_backgroundAtoms;
    uint8_t m_damageEventBase = 0;
    uint8_t m_xfixesEventBase = 0;
    bool m_compositing = false;

    QRegion m_area;
    QVector<xcb_window_t> m_leftOut;
    std::vector<Window> m_windows; // over the area, bottom to top
    bool m_windowsStale = true;
    QSet<xcb_window_t> m_mapped; // since the last listing: their pictures are new
    std::unique_ptr<Background> m_background;
    bool m_backgroundStale = true;
    QRegion m_changed; // since the last update, in screen pixels
    QImage m_picture; // of m_area's bounding box
    QPoint m_pictureOrigin;
};

} // namespace screencast
