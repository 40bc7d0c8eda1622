#include "windows/DesktopBeneath.h"

#include "Log.h"
#include "platform/session/DesktopSession.h"
#include "windows/XImageGrab.h"

#include <QPainter>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <utility>

using screencast::DesktopBeneath;
using screencast::XcbReply;
using screencast::XConnection;

namespace {

// What a compositing manager paints where the desktop has no background picture: xcompmgr and
// picom both fill it with this grey.
const QColor bareDesktopColour(0x80, 0x80, 0x80);

// A background picture up to this size tiles the screen and is read whole once; a larger one
// is read only where it shows.
constexpr int maxTilePixels = 256 * 256;

} // namespace

// A picture or Damage object on the X server, freed with this.
class DesktopBeneath::ServerResource {
public:
    using Free = void (*)(xcb_connection_t*, uint32_t);

    ServerResource() = default;
    ServerResource(xcb_connection_t* connection, uint32_t id, Free free)
        : m_connection(connection)
        , m_id(id)
        , m_free(free)
    {
    }
    ServerResource(ServerResource&& other) noexcept
        : m_connection(other.m_connection)
        , m_id(std::exchange(other.m_id, 0))
        , m_free(other.m_free)
    {
    }
    ServerResource& operator=(ServerResource&& other) noexcept
    {
        std::swap(m_connection, other.m_connection);
        std::swap(m_id, other.m_id);
        std::swap(m_free, other.m_free);
        return *this;
    }
    ~ServerResource()
    {
        // The window may be gone, and its Damage with it: the server's error is read and dropped.
        if (m_id)
            m_free(m_connection, m_id);
    }

    uint32_t id() const { return m_id; }

private:
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_id = 0;
    Free m_free = nullptr;
};

// A top-level window over the area, with the picture the X server keeps of it.
struct DesktopBeneath::Window {
    xcb_window_t id = XCB_WINDOW_NONE;
    QRect bounds; // with its border, in screen pixels
    int border = 0;
    bool alpha = false; // depth 32: it is drawn over what lies below it
    ServerResource picture; // none when the window is not redirected (drawn black)
    ServerResource damage;
};

// The desktop's background picture, as the root's properties name it.
struct DesktopBeneath::Background {
    xcb_pixmap_t pixmap = XCB_PIXMAP_NONE; // none: the bare desktop's colour
    QSize size;
    QImage tile; // the whole picture when it is small enough to tile the screen
};

std::unique_ptr<DesktopBeneath> DesktopBeneath::open(const QByteArray& displayName)
{
    // The desktop's screen cast holds windows that X does not know of.
    if (desktopsession::ScreenThroughPortal())
        return nullptr;
    std::unique_ptr<XConnection> x = XConnection::open(displayName);
    if (!x)
        return nullptr;
    std::unique_ptr<DesktopBeneath> beneath(new DesktopBeneath(std::move(x)));
    if (!beneath->setUp())
        return nullptr;
    return beneath;
}

DesktopBeneath::DesktopBeneath(std::unique_ptr<XConnection> x)
    : m_x(std::move(x))
    , m_connection(m_x->connection())
{
}

DesktopBeneath::~DesktopBeneath()
{
    m_windows.clear();
    m_background.reset();
    xcb_flush(m_connection);
}

bool DesktopBeneath::showsBeneath(XConnection& x)
{
    return !desktopsession::ScreenThroughPortal() && compositingRuns(x);
}

bool DesktopBeneath::compositingRuns(XConnection& x)
{
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(x.screenNumber());
    const xcb_atom_t atom = x.atom(selection.constData());
    if (atom == XCB_ATOM_NONE)
        return false;
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x.connection(), xcb_get_selection_owner(x.connection(), atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool DesktopBeneath::setUp()
{
    xcb_connection_t* c = m_connection;
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!composite || !composite->present || !damage || !damage->present || !xfixes || !xfixes->present) {
        Log("Screencast", 1, "the X server lacks Composite, Damage or XFixes: left-out windows stay black");
        return false;
    }
    // Each extension answers only once its version is asked; naming a window's picture needs Composite 0.2.
    XcbReply<xcb_composite_query_version_reply_t> compositeVersion(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 2), nullptr));
    XcbReply<xcb_damage_query_version_reply_t> damageVersion(xcb_damage_query_version_reply(
        c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    XcbReply<xcb_xfixes_query_version_reply_t> xfixesVersion(xcb_xfixes_query_version_reply(
        c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    if (!compositeVersion || (compositeVersion->major_version == 0 && compositeVersion->minor_version < 2)
        || !damageVersion || !xfixesVersion)
        return false;
    m_damageEventBase = damage->first_event;
    m_xfixesEventBase = xfixes->first_event;

    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(m_x->screenNumber());
    m_managerSelection = m_x->atom(selection.constData());
    for (const char* name : { "_XROOTPMAP_ID", "ESETROOT_PMAP_ID" })
        m_backgroundAtoms.append(m_x->atom(name));
    const xcb_window_t root = m_x->root();
    // The windows' stacking, places and mapping, and the background's properties.
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
    // A compositing manager that starts or ends.
    xcb_xfixes_select_selection_input(c, root, m_managerSelection,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    m_compositing = compositingRuns(*m_x);
    Log("Screencast", 1, "left-out windows show %s",
        m_compositing ? "what lies beneath them: a compositing manager runs" : "black: no compositing manager runs");
    return true;
}

QRegion DesktopBeneath::update(const QRegion& area, const QVector<xcb_window_t>& leftOut)
{
    if (m_x->broken())
        m_compositing = false;
    else
        readEvents(m_compositing && !area.isEmpty());
    if (!m_compositing || area.isEmpty()) {
        m_windows.clear();
        m_area = QRegion();
        m_windowsStale = true;
        m_changed = QRegion();
        return QRegion();
    }
    if (area != m_area || leftOut != m_leftOut) {
        m_area = area;
        m_leftOut = leftOut;
        m_windowsStale = true;
        m_changed = area;
        const QRect bounds = area.boundingRect();
        if (m_picture.size() != bounds.size())
            m_picture = QImage(bounds.size(), QImage::Format_RGB32);
        m_pictureOrigin = bounds.topLeft();
    }
    if (m_backgroundStale)
        readBackground();
    if (m_windowsStale)
        listWindows();
    const QRegion changed = std::exchange(m_changed, QRegion()) & m_area;
    if (changed.isEmpty())
        return changed;
    // Drawing after this is reported anew; the pictures read below hold what came before.
    for (const Window& window : m_windows)
        xcb_damage_subtract(m_connection, window.damage.id(), XCB_NONE, XCB_NONE);
    compose(changed);
    return changed;
}

void DesktopBeneath::readEvents(bool upToNow)
{
    // A reply comes after every event the server sent before it: what was drawn up to now is known.
    if (upToNow)
        XcbReply<xcb_get_input_focus_reply_t>(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
}

void DesktopBeneath::handle(const xcb_generic_event_t* event)
{
    const uint8_t type = event->response_type & 0x7f;
    if (type == m_damageEventBase + XCB_DAMAGE_NOTIFY) {
        const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
        if (const Window* window = findWindow(damage->drawable)) {
            // The area is inside the border.
            const QPoint inside = window->bounds.topLeft() + QPoint(window->border, window->border);
            m_changed
                += QRect(damage->area.x, damage->area.y, damage->area.width, damage->area.height).translated(inside);
        }
        return;
    }
    if (type == m_xfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        const bool compositing
            = notice->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notice->owner != XCB_WINDOW_NONE;
        if (compositing != m_compositing)
            Log("Screencast", 1, "a compositing manager %s: left-out windows show %s",
                compositing ? "started" : "ended", compositing ? "what lies beneath them" : "black");
        m_compositing = compositing;
        m_windowsStale = true;
        m_changed = m_area;
        return;
    }
    switch (type) {
    case XCB_MAP_NOTIFY:
        // A window mapped again has a new picture.
        m_mapped.insert(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
        m_windowsStale = true;
        break;
    case XCB_CONFIGURE_NOTIFY:
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_GRAVITY_NOTIFY:
        m_windowsStale = true;
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (m_backgroundAtoms.contains(property->atom)) {
            m_backgroundStale = true;
            m_changed = m_area;
        }
        break;
    }
    default:
        break; // errors of resources whose window is gone, and what else the root reports
    }
}

DesktopBeneath::Window* DesktopBeneath::findWindow(xcb_window_t id)
{
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [id](const Window& w) { return w.id == id; });
    return found == m_windows.end() ? nullptr : &*found;
}

void DesktopBeneath::listWindows()
{
    m_windowsStale = false;
    xcb_connection_t* c = m_connection;
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_x->root()), nullptr));
    if (!tree)
        return;
    // The root's children, bottom to top; all are asked at once.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
    std::vector<xcb_get_geometry_cookie_t> geometryCookies;
    for (int i = 0; i < count; ++i) {
        attributeCookies.push_back(xcb_get_window_attributes(c, children[i]));
        geometryCookies.push_back(xcb_get_geometry(c, children[i]));
    }
    const QRect areaBounds = m_area.boundingRect();
    std::vector<Window> listed;
    for (int i = 0; i < count; ++i) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, attributeCookies[size_t(i)], nullptr));
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookies[size_t(i)], nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE
            || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || m_leftOut.contains(children[i]))
            continue;
        Window window;
        window.id = children[i];
        window.border = geometry->border_width;
        // The position is the outer corner, outside the border.
        window.bounds = QRect(
            geometry->x, geometry->y, geometry->width + 2 * window.border, geometry->height + 2 * window.border);
        window.alpha = geometry->depth == 32;
        if (!m_area.intersects(window.bounds & areaBounds))
            continue;
        listed.push_back(std::move(window));
    }

    // What stands over the area differs: all of it is read again. A window whose place and size
    // stayed and that was not mapped anew keeps its picture and Damage.
    const bool same = listed.size() == m_windows.size()
        && std::equal(listed.begin(), listed.end(), m_windows.begin(),
            [](const Window& a, const Window& b) { return a.id == b.id && a.bounds == b.bounds; });
    if (!same)
        m_changed = m_area;
    std::vector<xcb_void_cookie_t> naming;
    for (Window& window : listed) {
        Window* known = findWindow(window.id);
        if (known && known->bounds.size() == window.bounds.size() && !m_mapped.contains(window.id)
            && known->picture.id()) {
            window.picture = std::move(known->picture);
            window.damage = std::move(known->damage);
            naming.push_back({ 0 });
            continue;
        }
        m_changed += m_area & window.bounds;
        const xcb_pixmap_t picture = xcb_generate_id(c);
        // Refused (BadMatch) for a window the compositing manager does not redirect.
        naming.push_back(xcb_composite_name_window_pixmap_checked(c, window.id, picture));
        window.picture = ServerResource(c, picture, [](xcb_connection_t* c, uint32_t id) { xcb_free_pixmap(c, id); });
        const uint32_t damage = xcb_generate_id(c);
        // Bounding boxes: one report whenever the drawn area grows, not one per drawing.
        xcb_damage_create(c, damage, window.id, XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
        window.damage = ServerResource(c, damage, [](xcb_connection_t* c, uint32_t id) { xcb_damage_destroy(c, id); });
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        if (!naming[i].sequence)
            continue;
        if (XcbReply<xcb_generic_error_t> error { xcb_request_check(c, naming[i]) })
            listed[i].picture = ServerResource(); // never named: nothing to free
    }
    m_windows = std::move(listed);
    m_mapped.clear();
}

void DesktopBeneath::readBackground()
{
    m_backgroundStale = false;
    m_background = std::make_unique<Background>();
    xcb_connection_t* c = m_connection;
    for (const xcb_atom_t atom : m_backgroundAtoms) {
        XcbReply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(c, xcb_get_property(c, 0, m_x->root(), atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != 4)
            continue;
        const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
        // The property may outlive the program that made the picture.
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
        if (!geometry || geometry->width == 0 || geometry->height == 0)
            continue;
        m_background->pixmap = pixmap;
        m_background->size = QSize(geometry->width, geometry->height);
        if (geometry->width * geometry->height <= maxTilePixels)
            m_background->tile
                = TakeImage(c, RequestImage(c, pixmap, QRect(QPoint(0, 0), m_background->size)), m_background->size);
        return;
    }
}

void DesktopBeneath::compose(const QRegion& changed)
{
    xcb_connection_t* c = m_connection;
    // Top down: what of the change each window shows; the windows with alpha let what is below show too.
    std::vector<QRegion> shown(m_windows.size());
    QRegion uncovered = changed;
    for (size_t i = m_windows.size(); i-- > 0 && !uncovered.isEmpty();) {
        shown[i] = uncovered & m_windows[i].bounds;
        if (!m_windows[i].alpha)
            uncovered -= m_windows[i].bounds;
    }
    const QRegion& backgroundShown = uncovered;

    // Every picture is asked for before the first answer is read.
    std::vector<xcb_get_image_cookie_t> requests(m_windows.size());
    for (size_t i = 0; i < m_windows.size(); ++i) {
        if (!shown[i].isEmpty() && m_windows[i].picture.id())
            requests[i] = RequestImage(
                c, m_windows[i].picture.id(), shown[i].boundingRect().translated(-m_windows[i].bounds.topLeft()));
    }
    const Background& background = *m_background;
    const bool backgroundCoversScreen = background.pixmap && background.tile.isNull();
    const QRect backgroundRead = backgroundShown.boundingRect() & QRect(QPoint(0, 0), background.size);
    xcb_get_image_cookie_t backgroundRequest {};
    if (backgroundCoversScreen && !backgroundRead.isEmpty())
        backgroundRequest = RequestImage(c, background.pixmap, backgroundRead);

    QPainter painter(&m_picture);
    painter.translate(-m_pictureOrigin);
    if (!backgroundShown.isEmpty()) {
        painter.setClipRegion(backgroundShown);
        if (!background.tile.isNull()) {
            painter.fillRect(backgroundShown.boundingRect(), QBrush(background.tile));
        } else {
            painter.fillRect(backgroundShown.boundingRect(), bareDesktopColour);
            if (backgroundRequest.sequence)
                painter.drawImage(backgroundRead.topLeft(), TakeImage(c, backgroundRequest, backgroundRead.size()));
        }
    }
    for (size_t i = 0; i < m_windows.size(); ++i) {
        if (shown[i].isEmpty())
            continue;
        painter.setClipRegion(shown[i]);
        const QRect read = shown[i].boundingRect();
        // A window without a picture of its own covers what is below it, so it cannot show through.
        const QImage picture = requests[i].sequence ? TakeImage(c, requests[i], read.size()) : QImage();
        if (picture.isNull())
            painter.fillRect(read, Qt::black);
        else
            painter.drawImage(read.topLeft(), picture);
    }
}

void DesktopBeneath::paint(QPainter& painter, const QRegion& area, QPoint origin) const
{
    for (const QRect& rect : m_area& area)
        painter.drawImage(rect.topLeft() - origin, m_picture, rect.translated(-m_pictureOrigin));
}
