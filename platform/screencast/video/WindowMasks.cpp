/*
 * Works out which part of the screen a recorded picture must have painted over, and paints it.
 * update() asks the X server where the listed windows' outermost ancestors stand, combines that
 * with the look before, and passes the region to the DesktopBeneath when one was given and the
 * listed windows are the masked ones. paint() asks nothing about the windows: it uses the region
 * and the black-or-desktop choice the last update() left, so update() has to run first for each
 * picture.
 */
#include "video/WindowMasks.h"

#include "core/XConnection.h"
#include "core/XcbReply.h"
#include "windows/DesktopBeneath.h"

#include <QPainter>

#include <utility>

using screencast::WindowMasks;
using screencast::WindowPlace;
using screencast::XcbReply;

namespace {

const QColor maskColour = Qt::black;

} // namespace

std::optional<WindowPlace> screencast::LocateWindow(
    xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
    // All three requests go out before the first reply is awaited, so a look at a window costs one
    // round trip.
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto positionCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
    const auto attributesCookie = xcb_get_window_attributes(connection, window);
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(connection, positionCookie, nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));
    if (!geometry || !position || !attributes)
        return std::nullopt;
    WindowPlace place;
    // The geometry's own x and y are relative to the parent, which may be a frame; translating the
    // window's point (0, 0) to the root gives screen pixels whatever the nesting.
    place.area = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
    place.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    return place;
}

WindowMasks::WindowMasks(xcb_connection_t* connection, xcb_window_t root, MaskedWindows windows, Keep keep,
    std::unique_ptr<DesktopBeneath> beneath)
    : m_connection(connection)
    , m_root(root)
    , m_windows(std::move(windows))
    , m_keep(keep)
    , m_beneath(std::move(beneath))
    , m_wmState(InternAtom(connection, "WM_STATE"))
{
}

bool WindowMasks::update()
{
    QVector<xcb_window_t> shown;
    const QRegion now = listedArea(shown);
    // The first look has no earlier one, so it stands in for both and the mask is simply the
    // present area.
    const QRegion before = m_lastListedArea.value_or(now);
    m_lastListedArea = now;
    // The picture was read between the two looks: a listed window is masked at
    // both places, and only what stays inside kept windows at both is kept.
    const QRegion masked = m_keep == Keep::AllButListed ? before | now : before & now;
    // A masked window 100 wide that moves from x 0 to x 50 is masked over 0 to 149 at this look
    // and over 50 to 149 at the next, so both looks report a change.
    bool changed = masked != m_maskedListedArea;
    m_maskedListedArea = masked;
    if (m_beneath && m_keep == Keep::AllButListed) {
        m_changedBeneath = m_beneath->update(masked, shown).boundingRect();
        // A compositing manager that started or ended turns the masks from black to the desktop or back.
        const bool showsBeneath = m_beneath->shows();
        // The exchange stands left of the || so that it runs even when the region already changed;
        // otherwise m_showsBeneath would keep its old value and paint() would choose by it.
        changed = std::exchange(m_showsBeneath, showsBeneath) != showsBeneath || changed;
    }
    return changed;
}

QRegion WindowMasks::listedArea(QVector<xcb_window_t>& shown)
{
    const QVector<quint32> windows = m_windows();
    // Every window is asked at once: a look costs two round trips, not two per window.
    QVector<xcb_query_tree_cookie_t> trees;
    QVector<xcb_get_window_attributes_cookie_t> attributes;
    for (const xcb_window_t window : windows) {
        trees.append(xcb_query_tree(m_connection, window));
        attributes.append(xcb_get_window_attributes(m_connection, window));
    }
    QHash<xcb_window_t, Ancestry> ancestry;
    for (int i = 0; i < windows.size(); ++i) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, trees[i], nullptr));
        XcbReply<xcb_get_window_attributes_reply_t> attribute(
            xcb_get_window_attributes_reply(m_connection, attributes[i], nullptr));
        if (!tree || !attribute)
            continue;
        // An unknown window yields an empty Ancestry whose parent matches no real one, so it is
        // walked. A walk cut short by a vanished ancestor is tried again at each look, while
        // "embedded" is a settled answer until the parent changes.
        Ancestry known = m_ancestry.value(windows[i]);
        if (known.parent != tree->parent || (known.outermost == XCB_WINDOW_NONE && !known.embedded))
            known = ancestryOf(windows[i], tree->parent);
        ancestry.insert(windows[i], known);
        // Viewable: mapped, and so are its ancestors.
        if (attribute->map_state == XCB_MAP_STATE_VIEWABLE && known.outermost != XCB_WINDOW_NONE
            && !shown.contains(known.outermost))
            shown.append(known.outermost);
    }
    // Replacing the whole cache drops windows that are gone or no longer listed.
    m_ancestry = std::move(ancestry);

    QVector<xcb_get_geometry_cookie_t> geometries;
    QVector<xcb_translate_coordinates_cookie_t> positions;
    for (const xcb_window_t window : shown) {
        geometries.append(xcb_get_geometry(m_connection, window));
        positions.append(xcb_translate_coordinates(m_connection, window, m_root, 0, 0));
    }
    QRegion area;
    for (int i = 0; i < shown.size(); ++i) {
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, geometries[i], nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(m_connection, positions[i], nullptr));
        if (!geometry || !position)
            continue;
        // The position is the inside of the border.
        const int border = geometry->border_width;
        // Content at (100, 50) sized 200 by 80 with a border of 2 covers the rectangle at (98, 48)
        // sized 204 by 84.
        area += QRect(position->dst_x - border, position->dst_y - border, geometry->width + 2 * border,
            geometry->height + 2 * border);
    }
    return area;
}

WindowMasks::Ancestry WindowMasks::ancestryOf(xcb_window_t window, xcb_window_t parent) const
{
    // The window counts as its own outermost one until an ancestor below the root replaces it; for
    // a direct child of the root the loop does not run.
    Ancestry ancestry { parent, window, false };
    while (parent != m_root && parent != XCB_WINDOW_NONE) {
        // ICCCM: a window manager marks the windows it manages with WM_STATE, never its frames;
        // an ancestor so marked, or one no window manager manages (override-redirect, such as a
        // panel), is another program's window that embeds this one.
        const auto treeCookie = xcb_query_tree(m_connection, parent);
        const auto attributesCookie = xcb_get_window_attributes(m_connection, parent);
        // A length of 0 fetches no data: the reply's type alone tells whether the property exists.
        const auto stateCookie = xcb_get_property(m_connection, 0, parent, m_wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, treeCookie, nullptr));
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr));
        XcbReply<xcb_get_property_reply_t> state(xcb_get_property_reply(m_connection, stateCookie, nullptr));
        // With embedded left false, listedArea() walks this window again at the next look.
        if (!tree || !attributes || !state)
            return Ancestry { ancestry.parent, XCB_WINDOW_NONE, false };
        if (state->type != XCB_ATOM_NONE || attributes->override_redirect)
            return Ancestry { ancestry.parent, XCB_WINDOW_NONE, true };
        ancestry.outermost = parent;
        parent = tree->parent;
    }
    return ancestry;
}

void WindowMasks::paint(QPainter& painter, QRect pictureArea) const
{
    // When only listed windows are kept and none is shown, the whole picture is masked.
    const QRegion masked
        = m_keep == Keep::AllButListed ? m_maskedListedArea & pictureArea : QRegion(pictureArea) - m_maskedListedArea;
    // The flag is set only where m_beneath exists, so the pointer needs no check of its own here.
    if (m_showsBeneath) {
        m_beneath->paint(painter, masked, pictureArea.topLeft());
        return;
    }
    // The region is in screen pixels, the painter in picture pixels: with the picture area
    // starting at (100, 100), a mask at (150, 120) is filled at (50, 20).
    for (const QRect& rect : masked)
        painter.fillRect(rect.translated(-pictureArea.topLeft()), maskColour);
}
