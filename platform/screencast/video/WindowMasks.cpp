#include "video/WindowMasks.h"

#include "core/XcbReply.h"

#include <QPainter>

#include <cstdlib>
#include <memory>

using screencast::WindowMasks;
using screencast::WindowPlace;
using screencast::XcbReply;

namespace {

const QColor maskColour = Qt::black;

} // namespace

std::optional<WindowPlace> screencast::LocateWindow(
    xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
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
    place.area = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
    place.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    return place;
}

WindowMasks::WindowMasks(xcb_connection_t* connection, xcb_window_t root, const QVector<quint32>& windows, Keep keep)
    : m_connection(connection)
    , m_root(root)
    , m_keep(keep)
{
    for (quint32 window : windows) {
        const xcb_window_t frame = frameOf(window);
        if (frame != XCB_WINDOW_NONE && !m_frames.contains(frame))
            m_frames.append(frame);
    }
}

xcb_window_t WindowMasks::frameOf(xcb_window_t window) const
{
    // The frame is the window's ancestor just below the root; without a window
    // manager it is the window itself.
    xcb_window_t current = window;
    for (;;) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
}

bool WindowMasks::update()
{
    QVector<xcb_get_geometry_cookie_t> geometries;
    QVector<xcb_get_window_attributes_cookie_t> attributes;
    for (xcb_window_t frame : m_frames) {
        geometries.append(xcb_get_geometry(m_connection, frame));
        attributes.append(xcb_get_window_attributes(m_connection, frame));
    }
    QRegion listedArea;
    for (int i = 0; i < m_frames.size(); ++i) {
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, geometries[i], nullptr));
        XcbReply<xcb_get_window_attributes_reply_t> attribute(
            xcb_get_window_attributes_reply(m_connection, attributes[i], nullptr));
        if (!geometry || !attribute || attribute->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const int border = geometry->border_width;
        listedArea += QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    }
    const bool changed = listedArea != m_listedArea;
    m_listedArea = listedArea;
    return changed;
}

void WindowMasks::paint(QPainter& painter, QRect pictureArea) const
{
    const QRegion masked
        = m_keep == Keep::AllButListed ? m_listedArea & pictureArea : QRegion(pictureArea) - m_listedArea;
    for (const QRect& rect : masked)
        painter.fillRect(rect.translated(-pictureArea.topLeft()), maskColour);
}
