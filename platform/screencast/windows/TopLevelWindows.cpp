/*
 * Finds the top-level windows of an X screen and turns them into plain records. stackingOrder
 * gives window ids, front first, from the window manager's list or, failing that, from the root's
 * children; describe reads the facts of such ids in one batch, and IsShown tests a finished record
 * against a screen rectangle. Windows can vanish between these steps, so a failed reply is treated
 * as an ordinary case throughout.
 */
#include "windows/TopLevelWindows.h"

#include "core/XConnection.h"

#include <QFile>

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <optional>

using screencast::TopLevelWindow;
using screencast::TopLevelWindows;
using screencast::WindowRole;
using screencast::XcbReply;

namespace {

// The desktop number by which EWMH marks a window that is on all desktops; readManagedState turns
// it into -1.
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;

// The property's bytes need not end in a zero, so the length from the reply bounds the copy.
QString decodeText(const xcb_icccm_get_text_property_reply_t& text, xcb_atom_t utf8)
{
    const QByteArray bytes(text.name, int(text.name_len));
    // STRING is Latin-1 by definition; COMPOUND_TEXT read the same way keeps its ASCII part right.
    return text.encoding == utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// The kernel ends the name with a newline, which trimmed() removes, and cuts long names short.
// Empty when the id is not positive or the process has gone.
QString processName(int processId)
{
    if (processId <= 0)
        return QString();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(processId));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// Types not named here are passed over, so a window listing an unknown type and then DIALOG counts
// as a dialog. An empty list, or one with only unknown types, gives Normal.
WindowRole roleOf(xcb_ewmh_connection_t* ewmh, const xcb_ewmh_get_atoms_reply_t& types)
{
    // The first type the window lists is its preferred one.
    for (uint32_t i = 0; i < types.atoms_len; ++i) {
        const xcb_atom_t type = types.atoms[i];
        if (type == ewmh->_NET_WM_WINDOW_TYPE_NORMAL)
            return WindowRole::Normal;
        if (type == ewmh->_NET_WM_WINDOW_TYPE_DIALOG)
            return WindowRole::Dialog;
        if (type == ewmh->_NET_WM_WINDOW_TYPE_DESKTOP || type == ewmh->_NET_WM_WINDOW_TYPE_DOCK)
            return WindowRole::Panel;
        if (type == ewmh->_NET_WM_WINDOW_TYPE_UTILITY || type == ewmh->_NET_WM_WINDOW_TYPE_TOOLBAR
            || type == ewmh->_NET_WM_WINDOW_TYPE_MENU || type == ewmh->_NET_WM_WINDOW_TYPE_SPLASH
            || type == ewmh->_NET_WM_WINDOW_TYPE_NOTIFICATION || type == ewmh->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU
            || type == ewmh->_NET_WM_WINDOW_TYPE_POPUP_MENU || type == ewmh->_NET_WM_WINDOW_TYPE_TOOLTIP
            || type == ewmh->_NET_WM_WINDOW_TYPE_COMBO || type == ewmh->_NET_WM_WINDOW_TYPE_DND)
            return WindowRole::Auxiliary;
    }
    return WindowRole::Normal;
}

// The requests for one window, all sent before any reply is read.
struct WindowRequests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    // Needed besides the geometry, whose position is relative to the parent: inside a window
    // manager's frame that is not the position on the screen.
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t icccmName;
    xcb_get_property_cookie_t wmClass;
    xcb_get_property_cookie_t pid;
    xcb_get_property_cookie_t desktop;
    xcb_get_property_cookie_t state;
    xcb_get_property_cookie_t type;
};

WindowRequests requestFacts(xcb_connection_t* c, xcb_ewmh_connection_t* ewmh, xcb_window_t root, quint32 id)
{
    // The values go in by position and must keep the order of the struct's fields. The property
    // cookies share one type, so the compiler would not notice two of them swapped.
    return WindowRequests {
        xcb_get_window_attributes(c, id),
        xcb_get_geometry(c, id),
        xcb_translate_coordinates(c, id, root, 0, 0),
        xcb_ewmh_get_wm_name(ewmh, id),
        xcb_icccm_get_wm_name(c, id),
        xcb_icccm_get_wm_class(c, id),
        xcb_ewmh_get_wm_pid(ewmh, id),
        xcb_ewmh_get_wm_desktop(ewmh, id),
        xcb_ewmh_get_wm_state(ewmh, id),
        xcb_ewmh_get_wm_window_type(ewmh, id),
    };
}

// The window's title, owner and process, from the replies to its names, class and pid.
void readIdentity(xcb_connection_t* c, xcb_ewmh_connection_t* ewmh, const WindowRequests& r, TopLevelWindow& window)
{
    // The EWMH name comes first because it is UTF-8 by definition; the older WM_NAME only fills in
    // when this one is missing or empty.
    xcb_ewmh_get_utf8_strings_reply_t netName {};
    if (xcb_ewmh_get_wm_name_reply(ewmh, r.netName, &netName, nullptr)) {
        window.title = QString::fromUtf8(netName.strings, int(netName.strings_len));
        xcb_ewmh_get_utf8_strings_reply_wipe(&netName);
    }
    // Read even when the title is already known, so that the reply is collected and its memory
    // released.
    xcb_icccm_get_text_property_reply_t icccmName {};
    if (xcb_icccm_get_wm_name_reply(c, r.icccmName, &icccmName, nullptr)) {
        if (window.title.isEmpty())
            window.title = decodeText(icccmName, ewmh->UTF8_STRING);
        xcb_icccm_get_text_property_reply_wipe(&icccmName);
    }
    xcb_icccm_get_wm_class_reply_t wmClass {};
    if (xcb_icccm_get_wm_class_reply(c, r.wmClass, &wmClass, nullptr)) {
        // The class name usually names the application, so it is preferred to the instance name;
        // the process name is the last resort below.
        window.owner = QString::fromLocal8Bit(wmClass.class_name);
        if (window.owner.isEmpty())
            window.owner = QString::fromLocal8Bit(wmClass.instance_name);
        xcb_icccm_get_wm_class_reply_wipe(&wmClass);
    }
    uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(ewmh, r.pid, &pid, nullptr))
        window.processId = int(pid);
    // Must follow the pid's reply, since processName needs the id set there.
    if (window.owner.isEmpty())
        window.owner = processName(window.processId);
}

// How the window manager shows the window: its desktop, whether it is minimised, its role.
// currentDesktop is none when the window manager does not tell.
void readManagedState(xcb_ewmh_connection_t* ewmh, const WindowRequests& r, std::optional<uint32_t> currentDesktop,
    TopLevelWindow& window)
{
    // With desktop 0 current, a window on desktop 2 gets desktop 2 and is not on the current one,
    // while a window on all desktops gets -1 and is. When the current desktop is unknown, a window
    // that tells its desktop counts as being on it. Without a reply both fields keep their
    // defaults.
    uint32_t desktop = 0;
    if (xcb_ewmh_get_wm_desktop_reply(ewmh, r.desktop, &desktop, nullptr)) {
        window.desktop = desktop == kAllDesktops ? -1 : int(desktop);
        window.onCurrentDesktop = !currentDesktop || desktop == kAllDesktops || desktop == *currentDesktop;
    }
    xcb_ewmh_get_atoms_reply_t state {};
    if (xcb_ewmh_get_wm_state_reply(ewmh, r.state, &state, nullptr)) {
        // One past the last atom, so that find returning it means the hidden state is not set,
        // also for an empty list.
        xcb_atom_t* const end = state.atoms + state.atoms_len;
        window.minimised = std::find(state.atoms, end, ewmh->_NET_WM_STATE_HIDDEN) != end;
        xcb_ewmh_get_atoms_reply_wipe(&state);
    }
    xcb_ewmh_get_atoms_reply_t types {};
    if (xcb_ewmh_get_wm_window_type_reply(ewmh, r.type, &types, nullptr)) {
        window.role = roleOf(ewmh, types);
        xcb_ewmh_get_atoms_reply_wipe(&types);
    }
}

} // namespace

// True when the window is displayable and overlaps the screen by some area. The comparisons are
// strict, so touching edges do not count: on a screen from 0 to 1920, a window whose left is 1920
// is not shown. Other windows covering it are not considered.
bool screencast::IsShown(const TopLevelWindow& window, const CRect& screen)
{
    if (!window.viewable || window.minimised || !window.onCurrentDesktop)
        return false;
    const CRect& b = window.bounds;
    return b.right > b.left && b.bottom > b.top && b.left < screen.right && b.right > screen.left
        && b.top < screen.bottom && b.bottom > screen.top;
}

TopLevelWindows::TopLevelWindows(XConnection& x)
    : m_x(x)
{
}

CRect TopLevelWindows::screenRect() const
{
    // Right and bottom are exclusive, hence x plus width: QRect::right() would give 1919 for a
    // screen 1920 wide at 0.
    const QRect area = m_x.screenArea();
    return CRect { double(area.left()), double(area.top()), double(area.x() + area.width()),
        double(area.y() + area.height()) };
}

// Tells stackingOrder whether the client list on the root can be believed. The two queries run one
// after the other, as the second needs the id from the first; a check window that no longer exists
// fails the second.
bool TopLevelWindows::windowManagerRuns()
{
    // A window manager that has gone leaves its check window id behind: the
    // check window must exist and point to itself.
    xcb_ewmh_connection_t* ewmh = m_x.ewmh();
    xcb_window_t check = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_supporting_wm_check_reply(
            ewmh, xcb_ewmh_get_supporting_wm_check(ewmh, m_x.root()), &check, nullptr))
        return false;
    xcb_window_t self = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_supporting_wm_check_reply(ewmh, xcb_ewmh_get_supporting_wm_check(ewmh, check), &self, nullptr))
        return false;
    return self == check;
}

// The client list is asked for only once a running window manager is confirmed. If that list
// cannot be read, the root's children serve instead. Both sources are ordered bottom to top, so
// one reversal suits either: A, B, C becomes C, B, A.
QVector<quint32> TopLevelWindows::stackingOrder()
{
    QVector<quint32> ids;
    xcb_ewmh_connection_t* ewmh = m_x.ewmh();
    xcb_ewmh_get_windows_reply_t clients {};
    if (windowManagerRuns()
        && xcb_ewmh_get_client_list_stacking_reply(
            ewmh, xcb_ewmh_get_client_list_stacking(ewmh, m_x.screenNumber()), &clients, nullptr)) {
        ids.reserve(int(clients.windows_len));
        for (uint32_t i = 0; i < clients.windows_len; ++i)
            ids.append(clients.windows[i]);
        xcb_ewmh_get_windows_reply_wipe(&clients);
    } else {
        ids = rootChildren();
    }
    // X lists bottom to top; callers want the front window first.
    std::reverse(ids.begin(), ids.end());
    return ids;
}

// Works bottom to top, in the order the server lists the children. The attributes are requested
// for all children before the first reply is read, which saves a round trip per child; the
// children array lives inside the tree reply, which must therefore outlive both loops.
QVector<quint32> TopLevelWindows::rootChildren()
{
    xcb_connection_t* c = m_x.connection();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_x.root()), nullptr));
    QVector<quint32> ids;
    if (!tree)
        return ids;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    QVector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(count);
    for (int i = 0; i < count; ++i)
        cookies.append(xcb_get_window_attributes(c, children[i]));
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookies.at(i), nullptr));
        // Unmapped children are withdrawn windows or hidden helpers; override-redirect
        // ones are menus, tooltips and overlays, never application windows.
        if (!attributes || attributes->override_redirect || attributes->map_state == XCB_MAP_STATE_UNMAPPED
            || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        // The frame's place in the stack is kept, but the client's id is listed, since the name,
        // class and state properties are set on the client.
        ids.append(clientOf(children[i]));
    }
    return ids;
}

bool TopLevelWindows::hasWmState(quint32 window)
{
    xcb_connection_t* c = m_x.connection();
    // Asks for zero bytes of the value: the type alone tells whether the property exists, being
    // None when it does not. A window that has gone gives no reply and counts as having no state.
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, m_x.atom("WM_STATE"), XCB_ATOM_ANY, 0, 0), nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

// Looks at the frame and its direct children only, and takes the first child that matches. When
// nothing matches or the query fails, the frame itself is returned, so the caller gets a usable id
// in each case. Each window tested costs a round trip.
quint32 TopLevelWindows::clientOf(quint32 frame)
{
    // A window manager without EWMH reparents clients into frames; the client is
    // the child that carries WM_STATE. Without any window manager the child of
    // the root is the client itself.
    if (hasWmState(frame))
        return frame;
    xcb_connection_t* c = m_x.connection();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr));
    if (!tree)
        return frame;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (hasWmState(children[i]))
            return children[i];
    }
    return frame;
}

// Sends the requests for all windows first and then collects the replies, so the wait is about one
// round trip instead of one per fact and window. The result keeps the order of ids but can be
// shorter, as windows that have gone are dropped; match records by their id, not by position.
QVector<TopLevelWindow> TopLevelWindows::describe(const QVector<quint32>& ids)
{
    xcb_connection_t* c = m_x.connection();
    xcb_ewmh_connection_t* ewmh = m_x.ewmh();
    const xcb_get_property_cookie_t currentDesktopCookie = xcb_ewmh_get_current_desktop(ewmh, m_x.screenNumber());
    QVector<WindowRequests> requests;
    requests.reserve(ids.size());
    for (quint32 id : ids)
        requests.append(requestFacts(c, ewmh, m_x.root(), id));
    // Stays empty when the root does not tell the current desktop, which readManagedState takes as
    // no reason to rule a window out.
    std::optional<uint32_t> currentDesktop;
    if (uint32_t desktop = 0; xcb_ewmh_get_current_desktop_reply(ewmh, currentDesktopCookie, &desktop, nullptr))
        currentDesktop = desktop;

    QVector<TopLevelWindow> windows;
    windows.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        const WindowRequests& r = requests.at(i);
        TopLevelWindow window;
        window.id = ids.at(i);
        // Every reply is read, whether or not the window is still there, so none is left pending.
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, r.attributes, nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, r.geometry, nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, r.origin, nullptr));
        readIdentity(c, ewmh, r, window);
        readManagedState(ewmh, r, currentDesktop, window);
        if (!attributes || !geometry || !origin)
            continue; // destroyed since it was listed
        // Viewable means that the window and all its ancestors are mapped, so a mapped client
        // inside an unmapped frame does not count.
        window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // Screen coordinates of the window's inside, without its X border, with exclusive right
        // and bottom: an origin of 100, 50 and a size of 800 by 600 give a right of 900 and a
        // bottom of 650.
        window.bounds = CRect { double(origin->dst_x), double(origin->dst_y), double(origin->dst_x + geometry->width),
            double(origin->dst_y + geometry->height) };
        windows.append(window);
    }
    return windows;
}
