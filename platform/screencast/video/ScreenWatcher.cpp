/*
 * Asks the X server what changed on the screen, where the pointer is, which cursor it shows and
 * how often a main button was pressed. open() subscribes to events of three extensions; a missing
 * one costs its own information but does not fail the open. Each look() then starts a new period:
 * it resets the damage and the press count, asks for the pointer, drains the queued events through
 * handle(), and fetches the cursor picture if an event announced a change. Position, buttons and
 * cursor keep their last values when their request fails.
 */
#include "video/ScreenWatcher.h"

#include "Log.h"
#include "core/XConnection.h"

#include <xcb/damage.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <cstring>

using screencast::ScreenWatcher;
using screencast::XcbReply;
using screencast::XConnection;

namespace {

// The buttons whose presses show click effects: left, middle, right (not the wheel).
constexpr uint32_t lastMainButton = 3;
constexpr uint16_t mainButtonsMask = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;

} // namespace

std::unique_ptr<ScreenWatcher> ScreenWatcher::open(const QByteArray& displayName)
{
    std::unique_ptr<XConnection> x = XConnection::open(displayName);
    if (!x)
        return nullptr;
    std::unique_ptr<ScreenWatcher> watcher(new ScreenWatcher(std::move(x)));
    watcher->setUpDamage();
    watcher->setUpPointerEvents();
    xcb_flush(watcher->m_connection);
    return watcher;
}

ScreenWatcher::ScreenWatcher(std::unique_ptr<XConnection> x)
    : m_x(std::move(x))
    , m_connection(m_x->connection())
    , m_screenArea(m_x->screenArea())
    , m_damage(m_screenArea)
{
}

ScreenWatcher::~ScreenWatcher() = default;

bool ScreenWatcher::connectionBroken() const
{
    return m_x->broken();
}

void ScreenWatcher::setUpDamage()
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (!extension || !extension->present) {
        Log("Screencast", 1, "the X server has no Damage extension: every picture is encoded");
        return;
    }
    // The Damage protocol wants the version negotiated before its other requests.
    XcbReply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(m_connection,
        xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    if (!version)
        return;
    // The server assigns extension event codes at run time, so handle() needs this base to
    // recognise a damage event.
    m_damageEventBase = extension->first_event;
    m_damageObject = xcb_generate_id(m_connection);
    // Bounding boxes: one report whenever the drawn area grows, not one per drawing.
    xcb_damage_create(m_connection, m_damageObject, root(), XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
}

void ScreenWatcher::setUpPointerEvents()
{
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        XcbReply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(m_connection,
            xcb_xfixes_query_version(m_connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
        if (version) {
            m_xfixesEventBase = xfixes->first_event;
            xcb_xfixes_select_cursor_input(m_connection, root(), XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
        }
    }
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!xinput || !xinput->present)
        return;
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 0), nullptr));
    if (!version || version->major_version < 2)
        return;
    // The request reads the mask words right behind the head, whose length of 1 counts the single
    // 32-bit word.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection = { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS };
    xcb_input_xi_select_events(m_connection, root(), 1, &selection.head);
    m_xinputOpcode = xinput->major_opcode;
}

void ScreenWatcher::look()
{
    m_pointer.presses = 0;
    // Without a damage object nothing reports drawing, so the whole screen counts as changed at
    // each look.
    m_damage = m_damageObject ? QRect() : m_screenArea;
    // The pointer's reply comes after every event the server sent before it, so
    // the events read below are complete up to this moment.
    const xcb_query_pointer_cookie_t pointerCookie = xcb_query_pointer(m_connection, root());
    XcbReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(m_connection, pointerCookie, nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
    if (pointer) {
        m_pointer.position = QPoint(pointer->root_x, pointer->root_y);
        m_pointer.onScreen = pointer->same_screen;
        m_pointer.buttonDown = (pointer->mask & mainButtonsMask) != 0;
    }
    // At the bounding box level the server stays silent while drawing falls inside the box already
    // reported. Emptying the region makes it report again: without this, a clock redrawn in place
    // would be seen once and then no more.
    if (m_damageObject && !m_damage.isEmpty())
        xcb_damage_subtract(m_connection, m_damageObject, XCB_NONE, XCB_NONE);
    // Read once after the loop, however many cursor events came, since each read is a round trip
    // to the server.
    if (m_cursorChanged)
        readCursorPicture();
    // The subtract request is only buffered until something flushes it; this sends it now instead
    // of at a later look.
    xcb_flush(m_connection);
}

void ScreenWatcher::handle(xcb_generic_event_t* event)
{
    // The top bit marks events that a client sent with SendEvent; it is masked off so that the
    // type can be compared.
    const uint8_t type = event->response_type & 0x7f;
    if (m_damageObject && type == m_damageEventBase + XCB_DAMAGE_NOTIFY) {
        const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        m_damage |= QRect(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
    } else if (m_xfixesEventBase && type == m_xfixesEventBase + XCB_XFIXES_CURSOR_NOTIFY) {
        m_cursorChanged = true;
    } else if (m_xinputOpcode && type == XCB_GE_GENERIC) {
        const auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        // Generic events of different extensions share one type, so the opcode and the event's own
        // type tell them apart.
        if (generic->extension != m_xinputOpcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
            return;
        const auto* press = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
        if (press->detail >= 1 && press->detail <= lastMainButton)
            ++m_pointer.presses;
    }
}

void ScreenWatcher::readCursorPicture()
{
    m_cursorChanged = false;
    if (!m_xfixesEventBase)
        return;
    XcbReply<xcb_xfixes_get_cursor_image_reply_t> reply(
        xcb_xfixes_get_cursor_image_reply(m_connection, xcb_xfixes_get_cursor_image(m_connection), nullptr));
    if (!reply || !reply->width || !reply->height)
        return;
    // XFixes hands out premultiplied ARGB words: QImage's premultiplied format.
    QImage cursor(reply->width, reply->height, QImage::Format_ARGB32_Premultiplied);
    // The server's rows are packed without padding: for a cursor 24 pixels wide, row 2 starts at
    // word 48.
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    for (int row = 0; row < cursor.height(); ++row)
        std::memcpy(cursor.scanLine(row), pixels + size_t(row) * reply->width, size_t(reply->width) * 4);
    m_pointer.cursor = cursor;
    m_pointer.hotspot = QPoint(reply->xhot, reply->yhot);
    // PointerPainter::update() compares this number to notice a new cursor without comparing
    // pixels.
    m_pointer.cursorSerial = reply->cursor_serial;
}
