#pragma once

#include "core/XConnection.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

namespace screencast {

// What the pointer looks like and where it is, in screen pixels.
struct PointerState {
    QPoint position;
    bool onScreen = false;
    bool buttonDown = false; // any of the three main buttons
    int presses = 0; // presses of the main buttons since the last look
    QImage cursor; // premultiplied ARGB; null when the server gives none
    QPoint hotspot;
    uint32_t cursorSerial = 0;
};

// The recording's own connection to the X server, watching what changes on
// screen between two pictures: the Damage extension's reports of drawn areas,
// the pointer (XFixes for its picture, XInput2 for presses too short to see by
// polling). Used on the capture thread only.
class ScreenWatcher {
public:
    // Null when no X server answers at displayName.
    static std::unique_ptr<ScreenWatcher> open(const QByteArray& displayName);
    ~ScreenWatcher();

    ScreenWatcher(const ScreenWatcher&) = delete;
    ScreenWatcher& operator=(const ScreenWatcher&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_x->root(); }
    QRect screenArea() const { return m_screenArea; }
    bool connectionBroken() const;

    // Reads the pointer and everything reported since the last look.
    void look();
    const PointerState& pointer() const { return m_pointer; }
    // The bounding box of what was drawn since the last look; the whole screen
    // when the server cannot report damage.
    QRect damage() const { return m_damage; }

private:
    explicit ScreenWatcher(std::unique_ptr<XConnection> x);
    void setUpDamage();
    void setUpPointerEvents();
    void handle(xcb_generic_event_t* event);
    void readCursorPicture();

    const std::unique_ptr<XConnection> m_x;
    xcb_connection_t* const m_connection;
    const QRect m_screenArea;
    uint32_t m_damageObject = 0; // 0 when the server has no Damage
    uint8_t m_damageEventBase = 0;
    uint8_t m_xfixesEventBase = 0;
    uint8_t m_xinputOpcode = 0; // 0 when the server has no XInput2
    bool m_cursorChanged = true;
    PointerState m_pointer;
    QRect m_damage;
};

} // namespace screencast
