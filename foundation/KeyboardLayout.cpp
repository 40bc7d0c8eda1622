/*
 * Answers what a key types and which layout group is active by asking the X server through
 * xkbcommon, and switches the group with an XKB request over xcb. The methods that need the server
 * start with xkbConnection(); when it gives null they fall back to fixed answers that fit a US
 * keyboard. Otherwise they take a new snapshot from liveKeyboard(), read it and free it on return,
 * so a layout switch shows up at the next call. Only the extension setup result and the xkb
 * context outlive a call. usKeycode() never asks the server and searches the two tables alone.
 */
#include "KeyboardLayout.h"

#include "Log.h"
#include "XcbUtils.h"

#include <QGuiApplication>
#include <QX11Info>

// The xkb protocol header names a field "explicit", which C++ reserves.
#define explicit explicit_field
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace {
const char* const kLogTag = "KeyboardLayout";

// xkbcommon objects are reference counted, so the deleters drop the one reference the smart
// pointer owns; a state keeps its own reference to its keymap.
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateFree {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapFree>;
using StatePtr = std::unique_ptr<xkb_state, StateFree>;

// One key of a US keyboard: its X keycode (evdev + 8), its Qt key and what it types unshifted.
struct UsKey {
    // For example, evdev numbers the A key 30, so its entry is 38, equal to
    // KeyboardLayout::kKeycodeA.
    quint32 keycode;
    int qtKey;
    // 0 marks a key without text, such as Escape or F1; keyText() turns it into an empty string.
    char text;
};

// clang-format off
constexpr UsKey kUsKeys[] = {
    {9, Qt::Key_Escape, 0}, {10, Qt::Key_1, '1'}, {11, Qt::Key_2, '2'}, {12, Qt::Key_3, '3'}, {13, Qt::Key_4, '4'},
    {14, Qt::Key_5, '5'}, {15, Qt::Key_6, '6'}, {16, Qt::Key_7, '7'}, {17, Qt::Key_8, '8'}, {18, Qt::Key_9, '9'},
    {19, Qt::Key_0, '0'}, {20, Qt::Key_Minus, '-'}, {21, Qt::Key_Equal, '='}, {22, Qt::Key_Backspace, 0},
    {23, Qt::Key_Tab, 0}, {24, Qt::Key_Q, 'q'}, {25, Qt::Key_W, 'w'}, {26, Qt::Key_E, 'e'}, {27, Qt::Key_R, 'r'},
    {28, Qt::Key_T, 't'}, {29, Qt::Key_Y, 'y'}, {30, Qt::Key_U, 'u'}, {31, Qt::Key_I, 'i'}, {32, Qt::Key_O, 'o'},
    {33, Qt::Key_P, 'p'}, {34, Qt::Key_BracketLeft, '['}, {35, Qt::Key_BracketRight, ']'}, {36, Qt::Key_Return, 0},
    {37, Qt::Key_Control, 0}, {38, Qt::Key_A, 'a'}, {39, Qt::Key_S, 's'}, {40, Qt::Key_D, 'd'},
    {41, Qt::Key_F, 'f'}, {42, Qt::Key_G, 'g'}, {43, Qt::Key_H, 'h'}, {44, Qt::Key_J, 'j'}, {45, Qt::Key_K, 'k'},
    {46, Qt::Key_L, 'l'}, {47, Qt::Key_Semicolon, ';'}, {48, Qt::Key_Apostrophe, '\''},
    {49, Qt::Key_QuoteLeft, '`'}, {50, Qt::Key_Shift, 0}, {51, Qt::Key_Backslash, '\\'}, {52, Qt::Key_Z, 'z'},
    {53, Qt::Key_X, 'x'}, {54, Qt::Key_C, 'c'}, {55, Qt::Key_V, 'v'}, {56, Qt::Key_B, 'b'}, {57, Qt::Key_N, 'n'},
    {58, Qt::Key_M, 'm'}, {59, Qt::Key_Comma, ','}, {60, Qt::Key_Period, '.'}, {61, Qt::Key_Slash, '/'},
    {64, Qt::Key_Alt, 0}, {65, Qt::Key_Space, ' '}, {66, Qt::Key_CapsLock, 0},
    {67, Qt::Key_F1, 0}, {68, Qt::Key_F2, 0}, {69, Qt::Key_F3, 0}, {70, Qt::Key_F4, 0}, {71, Qt::Key_F5, 0},
    {72, Qt::Key_F6, 0}, {73, Qt::Key_F7, 0}, {74, Qt::Key_F8, 0}, {75, Qt::Key_F9, 0}, {76, Qt::Key_F10, 0},
    {77, Qt::Key_NumLock, 0}, {95, Qt::Key_F11, 0}, {96, Qt::Key_F12, 0}, {105, Qt::Key_Control, 0},
    {108, Qt::Key_Alt, 0}, {110, Qt::Key_Home, 0}, {111, Qt::Key_Up, 0}, {112, Qt::Key_PageUp, 0},
    {113, Qt::Key_Left, 0}, {114, Qt::Key_Right, 0}, {115, Qt::Key_End, 0}, {116, Qt::Key_Down, 0},
    {117, Qt::Key_PageDown, 0}, {118, Qt::Key_Insert, 0}, {119, Qt::Key_Delete, 0}, {133, Qt::Key_Meta, 0},
    {134, Qt::Key_Meta, 0}, {191, Qt::Key_F13, 0}, {192, Qt::Key_F14, 0}, {193, Qt::Key_F15, 0},
    {194, Qt::Key_F16, 0}, {195, Qt::Key_F17, 0}, {196, Qt::Key_F18, 0}, {197, Qt::Key_F19, 0},
    {198, Qt::Key_F20, 0},
};
// The keypad, whose Qt keys are those of the main block with the keypad modifier.
constexpr UsKey kUsKeypad[] = {
    {63, Qt::Key_Asterisk, '*'}, {79, Qt::Key_7, '7'}, {80, Qt::Key_8, '8'}, {81, Qt::Key_9, '9'},
    {82, Qt::Key_Minus, '-'}, {83, Qt::Key_4, '4'}, {84, Qt::Key_5, '5'}, {85, Qt::Key_6, '6'},
    {86, Qt::Key_Plus, '+'}, {87, Qt::Key_1, '1'}, {88, Qt::Key_2, '2'}, {89, Qt::Key_3, '3'},
    {90, Qt::Key_0, '0'}, {91, Qt::Key_Period, '.'}, {104, Qt::Key_Enter, 0}, {106, Qt::Key_Slash, '/'},
    {125, Qt::Key_Equal, '='},
};
// clang-format on

xcb_connection_t* xkbConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !QX11Info::connection())
        return nullptr;
    // The extension has to be set up on the connection before the other xkb_x11 calls. The static
    // does this once, at the first call that has a connection, and keeps the result, so a failed
    // setup is not tried again.
    static const bool ready
        = xkb_x11_setup_xkb_extension(QX11Info::connection(), XKB_X11_MIN_MAJOR_XKB_VERSION,
              XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)
        == 1;
    if (!ready)
        Log(kLogTag, 2, "the X server offers no keyboard extension, the US layout stands in");
    return ready ? QX11Info::connection() : nullptr;
}

// The core keyboard's keymap and state as they are now (the user may switch layouts at any time).
struct LiveKeyboard {
    KeymapPtr keymap;
    StatePtr state;
};

// Gives both pointers or neither, which is why callers test state alone before they use the
// keymap.
LiveKeyboard liveKeyboard(xcb_connection_t* connection)
{
    static const std::unique_ptr<xkb_context, ContextFree> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    // The device id is -1 when the server does not give one.
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (!context || device < 0)
        return {};
    KeymapPtr keymap(xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return {};
    StatePtr state(xkb_x11_state_new_from_device(keymap.get(), connection, device));
    if (!state)
        return {};
    return { std::move(keymap), std::move(state) };
}

xkb_layout_index_t activeGroup(const LiveKeyboard& keyboard)
{
    // The effective group combines the base, latched and locked groups, so a group that is only
    // held or latched counts as well.
    return xkb_state_serialize_layout(keyboard.state.get(), XKB_STATE_LAYOUT_EFFECTIVE);
}

// Level 0 is the unshifted one. The test is about the position of the key, not the script: a
// French AZERTY group has q at keycode 38 and so does not pass. The keysyms belong to the keymap
// and must not be freed.
bool groupTypesA(const LiveKeyboard& keyboard, xkb_layout_index_t group)
{
    const xkb_keysym_t* syms = nullptr;
    const int count
        = xkb_keymap_key_get_syms_by_level(keyboard.keymap.get(), KeyboardLayout::kKeycodeA, group, 0, &syms);
    return count == 1 && syms[0] == XKB_KEY_a;
}
} // namespace

QString KeyboardLayout::keyText(quint32 xKeycode)
{
    xcb_connection_t* connection = xkbConnection();
    if (!connection) {
        // No keycode stands in both tables, so the order of the two searches does not affect the
        // result.
        for (const UsKey& key : kUsKeys) {
            if (key.keycode == xKeycode)
                return key.text ? QString(QLatin1Char(key.text)) : QString();
        }
        for (const UsKey& key : kUsKeypad) {
            if (key.keycode == xKeycode)
                return key.text ? QString(QLatin1Char(key.text)) : QString();
        }
        return {};
    }
    const LiveKeyboard keyboard = liveKeyboard(connection);
    if (!keyboard.state)
        return {};
    // A fresh state holds no modifier, only the group the user has active.
    const StatePtr plain(xkb_state_new(keyboard.keymap.get()));
    if (!plain)
        return {};
    // The zeros clear the modifiers and the base and latched groups, and the active group goes in
    // as the locked one. With Caps Lock on and the second group active, the key is therefore still
    // read unshifted, in group index 1.
    xkb_state_update_mask(plain.get(), 0, 0, 0, 0, 0, activeGroup(keyboard));
    char text[64] = {};
    // The result is the length in bytes without the terminator, and 0 when the key gives no text.
    if (xkb_state_key_get_utf8(plain.get(), xKeycode, text, sizeof text) <= 0)
        return {};
    return QString::fromUtf8(text);
}

quint32 KeyboardLayout::usKeycode(int qtKey, bool keypad)
{
    // The keypad table goes first because the Qt keys overlap: Key_1 gives 87 with keypad set and
    // 10 without. A keypad key missing there, such as Key_Home, falls through to the main block
    // and gives 110.
    if (keypad) {
        for (const UsKey& key : kUsKeypad) {
            if (key.qtKey == qtKey)
                return key.keycode;
        }
    }
    // The first match wins, so a modifier that exists on both sides gives its left key:
    // Key_Control is 37, not 105.
    for (const UsKey& key : kUsKeys) {
        if (key.qtKey == qtKey)
            return key.keycode;
    }
    // X keycodes start at 8, so 0 cannot be mistaken for a key.
    return 0;
}

bool KeyboardLayout::activeGroupIsLatin()
{
    xcb_connection_t* connection = xkbConnection();
    if (!connection)
        return true;
    const LiveKeyboard keyboard = liveKeyboard(connection);
    // A keyboard that could not be read counts as not Latin, unlike a missing connection, which
    // counts as the US layout.
    return keyboard.state && groupTypesA(keyboard, activeGroup(keyboard));
}

QString KeyboardLayout::activeGroupName()
{
    xcb_connection_t* connection = xkbConnection();
    if (!connection)
        return QStringLiteral("English (US)");
    const LiveKeyboard keyboard = liveKeyboard(connection);
    if (!keyboard.state)
        return {};
    // A group without a name gives a null pointer here, which fromUtf8 turns into an empty string.
    return QString::fromUtf8(xkb_keymap_layout_get_name(keyboard.keymap.get(), activeGroup(keyboard)));
}

bool KeyboardLayout::lockLatinGroup()
{
    xcb_connection_t* connection = xkbConnection();
    if (!connection)
        return true;
    const LiveKeyboard keyboard = liveKeyboard(connection);
    if (!keyboard.state)
        return false;
    const xkb_layout_index_t groups = xkb_keymap_num_layouts(keyboard.keymap.get());
    // The search starts at group 0 and ignores the active group, so it may leave a group that
    // already types 'a' for an earlier one.
    for (xkb_layout_index_t group = 0; group < groups; ++group) {
        if (!groupTypesA(keyboard, group))
            continue;
        // Only the group lock is requested; the zero masks leave modifier locks and latches as
        // they are. The lock applies to the core keyboard, so other programs see the new group
        // too.
        const xcb_void_cookie_t cookie = xcb_xkb_latch_lock_state_checked(
            connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, static_cast<uint8_t>(group), 0, 0, 0);
        // Waits for the server's verdict, where null means the request was accepted. A refusal
        // ends the search without trying later groups.
        const XcbReplyPtr<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
        if (error)
            Log(kLogTag, 2, "cannot lock keyboard group %u: X error %d", group, int(error->error_code));
        return !error;
    }
    Log(kLogTag, 1, "no keyboard group types Latin letters");
    return false;
}
