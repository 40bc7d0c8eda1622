/*
 * Each request to the X server here is followed at once by the wait for its reply, so every call
 * blocks for a round trip. The null error argument discards server errors, which then show only as
 * a null reply and become an empty result.
 */
#include "XcbUtils.h"

#include <QByteArray>

namespace {
// Enough for every list property read here (_NET_WM_STATE holds a handful of atoms).
constexpr uint32_t kMaxPropertyValues = 64;
} // namespace

xcb_atom_t XcbUtils::atom(xcb_connection_t* connection, const char* name)
{
    const XcbReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QVector<quint32> XcbUtils::property32(
    xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // The limit counts 32-bit units, so at most 256 bytes come back and a longer list is cut.
    const XcbReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, kMaxPropertyValues), nullptr));
    // An absent property answers with format 0 and ends here too.
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(quint32));
    return QVector<quint32>(values, values + count);
}

xcb_window_t XcbUtils::topLevelAncestor(xcb_connection_t* connection, xcb_window_t window)
{
    for (;;) {
        const XcbReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        // With a window inside a frame, the first pass climbs to the frame and the second returns
        // it.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}
