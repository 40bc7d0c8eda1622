/*
 * Grabs key combinations on the X root window and turns their presses into hotkey ids, or refuses
 * them all when there is no X display. instance() picks the backend on first use and keeps it.
 * After installHandler(), a socket notifier wakes readEvents(), which compares the presses with
 * the combinations registerHotKey() stored in m_grabs and hands the matching ids to the handler.
 * Requests that wait for no reply are flushed by hand, since nothing else pushes them out on this
 * private connection.
 */
#include "HotKeyBackend.h"

#include "KeyCodeMap.h"
#include "MASShortcut.h"

#include "Log.h"
#include "foundation/XcbUtils.h"

#include <QGuiApplication>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <array>

namespace {
const char* const kLogTag = "HotKey";

// A press matches whatever the state of Caps Lock and Num Lock (Mod2), so each combination is
// grabbed once for every state of the two.
constexpr std::array<uint16_t, 4> kLockVariants
    = { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 };
// Must cover the same bits as kLockVariants: readEvents() strips them from a press, so that all
// four variants compare equal to the one stored combination.
constexpr uint16_t kIgnoredModifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

// Ctrl stands for Command, Super (Mod4) for Control, Alt (Mod1) for Option.
uint16_t xModifiers(uint carbonFlags)
{
    // For example, Ctrl+Super arrives as 0x1100 (0x100 and 0x1000) and leaves as 0x44, Control
    // 0x04 with Mod4 0x40.
    uint16_t modifiers = 0;
    if (carbonFlags & MASShortcut::CarbonCommand)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (carbonFlags & MASShortcut::CarbonControl)
        modifiers |= XCB_MOD_MASK_4;
    if (carbonFlags & MASShortcut::CarbonOption)
        modifiers |= XCB_MOD_MASK_1;
    if (carbonFlags & MASShortcut::CarbonShift)
        modifiers |= XCB_MOD_MASK_SHIFT;
    return modifiers;
}

struct ConnectionClose {
    // Also runs for a connection that failed to open, because xcb_connect() reports failure
    // through an error state and not through null. Disconnecting makes the server drop the grabs
    // held by that connection.
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Grabs on a connection of its own, read on the UI thread, so Qt's connection and event filters stay
// out of it and a refusal (BadAccess) can be checked request by request.
class XcbHotKeyBackend : public HotKeyBackend {
public:
    explicit XcbHotKeyBackend(std::unique_ptr<xcb_connection_t, ConnectionClose> connection, xcb_window_t root)
        : m_connection(std::move(connection))
        , m_root(root)
    {
    }

    bool installHandler(PressHandler handler) override
    {
        m_handler = std::move(handler);
        // The lambda's connection lives as long as the notifier, so resetting the notifier is
        // enough to stop the calls.
        m_notifier
            = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
        return true;
    }

    void removeHandler() override
    {
        // Stops the reading but leaves the grabs in place; those are given back by
        // unregisterHotKey().
        m_notifier.reset();
        m_handler = nullptr;
    }

    bool registerHotKey(int keyCode, uint carbonFlags, quint32 hotKeyId) override
    {
        // Key 1 (S) with 0x1100 becomes keycode 39 with modifiers 0x44. Keycode 0 means the map
        // has no such key.
        const Grab grab { xcb_keycode_t(KeyCodeMap::xKeycodeForKeyCode(keyCode)), xModifiers(carbonFlags) };
        if (!grab.keycode) {
            Log(kLogTag, 1, "key %d has no key on this keyboard", keyCode);
            return false;
        }
        if (!grabAllVariants(grab)) {
            Log(kLogTag, 1, "key %d with modifiers %#x is held by another program", keyCode, unsigned(carbonFlags));
            return false;
        }
        // Stored after the grab succeeded, so a refused combination leaves no entry behind. An id
        // has to be unregistered before it is given to another combination, as insert() replaces
        // the old entry.
        m_grabs.insert(hotKeyId, grab);
        return true;
    }

    void unregisterHotKey(quint32 hotKeyId) override
    {
        const auto grab = m_grabs.constFind(hotKeyId);
        // An unknown id is ignored, so unregistering twice does no harm.
        if (grab == m_grabs.cend())
            return;
        for (const uint16_t variant : kLockVariants)
            xcb_ungrab_key(m_connection.get(), grab->keycode, m_root, grab->modifiers | variant);
        // No reply is awaited here, so without the flush the ungrabs could sit in the buffer and
        // the combination would stay blocked.
        xcb_flush(m_connection.get());
        m_grabs.erase(grab);
    }

    // Must not be asked about a combination this backend holds itself: the server lets the same
    // client grab it again, and the release below would then end the real registration.
    bool isHeldElsewhere(int keyCode, uint carbonFlags) override
    {
        const Grab grab { xcb_keycode_t(KeyCodeMap::xKeycodeForKeyCode(keyCode)), xModifiers(carbonFlags) };
        // A key that is not on the keyboard counts as free here, although registerHotKey() refuses
        // it.
        if (!grab.keycode)
            return false;
        if (!grabAllVariants(grab))
            return true;
        for (const uint16_t variant : kLockVariants)
            xcb_ungrab_key(m_connection.get(), grab.keycode, m_root, grab.modifiers | variant);
        xcb_flush(m_connection.get());
        return false;
    }

private:
    // The modifiers are kept without the lock bits, which is the form readEvents() compares with.
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    // All four variants or none: a variant another program holds releases those already taken.
    bool grabAllVariants(const Grab& grab)
    {
        // All four requests go out before the first is checked, which saves waiting for the server
        // once per variant.
        std::array<xcb_void_cookie_t, kLockVariants.size()> cookies {};
        for (size_t i = 0; i < kLockVariants.size(); ++i) {
            cookies[i] = xcb_grab_key_checked(m_connection.get(), 1, m_root, grab.modifiers | kLockVariants[i],
                grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        }
        bool granted = true;
        std::array<bool, kLockVariants.size()> taken {};
        for (size_t i = 0; i < kLockVariants.size(); ++i) {
            const XcbReplyPtr<xcb_generic_error_t> error(xcb_request_check(m_connection.get(), cookies[i]));
            // A null result means that the server accepted the grab.
            taken[i] = !error;
            granted = granted && !error;
        }
        if (!granted) {
            for (size_t i = 0; i < kLockVariants.size(); ++i) {
                // If only the Num Lock variant is refused, taken is true, true, false, true and
                // three grabs are given back.
                if (taken[i])
                    xcb_ungrab_key(m_connection.get(), grab.keycode, m_root, grab.modifiers | kLockVariants[i]);
            }
            xcb_flush(m_connection.get());
        }
        // Checking reads the socket: presses that came with the replies wait in xcb's queue.
        if (m_notifier)
            QTimer::singleShot(0, m_notifier.get(), [this] { readEvents(); });
        return granted;
    }

    void readEvents()
    {
        // Ids are gathered first and reported after the loop, because the handler may change
        // m_grabs while it would still be iterated.
        QList<quint32> pressed;
        // Drains the queue without blocking; the notifier reacts to new socket data and would not
        // report events xcb has already read.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection.get())) {
            const XcbReplyPtr<xcb_generic_event_t> event(raw);
            // Bit 0x80 marks an event sent by a client and is masked off to get the type. Key
            // releases are dropped here.
            if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
                continue;
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(raw);
            // Mouse buttons sit above the low eight bits and are cut off. With Num Lock on,
            // Ctrl+Super gives state 0x54, which becomes 0x44 and matches the stored grab.
            const uint16_t modifiers = press->state & ~kIgnoredModifiers & 0xff;
            for (auto grab = m_grabs.cbegin(); grab != m_grabs.cend(); ++grab) {
                if (grab->keycode == press->detail && grab->modifiers == modifiers)
                    pressed << grab.key();
            }
        }
        // Checked after the drain, so presses read before the break are still delivered. A closed
        // socket stays readable, and the notifier would keep firing if it were left on.
        if (xcb_connection_has_error(m_connection.get())) {
            Log(kLogTag, 2, "the X connection of the hotkeys broke, hotkeys are off");
            m_notifier.reset();
        }
        // The handler may remove registrations, and with the last one this handler itself.
        const PressHandler handler = m_handler;
        for (const quint32 id : pressed) {
            if (handler)
                handler(id);
        }
    }

    // Declared first so that it is destroyed last, after the notifier that watches its descriptor.
    std::unique_ptr<xcb_connection_t, ConnectionClose> m_connection;
    xcb_window_t m_root;
    std::unique_ptr<QSocketNotifier> m_notifier;
    PressHandler m_handler;
    QHash<quint32, Grab> m_grabs;
};

// Without an X display no combination can be grabbed.
class NullHotKeyBackend : public HotKeyBackend {
public:
    bool installHandler(PressHandler) override
    {
        if (!m_logged)
            Log(kLogTag, 1, "no X display: global hotkeys are off");
        m_logged = true;
        return false;
    }
    void removeHandler() override { }
    bool registerHotKey(int, uint, quint32) override { return false; }
    void unregisterHotKey(quint32) override { }
    bool isHeldElsewhere(int, uint) override { return false; }

private:
    // Keeps repeated installHandler() calls from filling the log.
    bool m_logged = false;
};

std::unique_ptr<HotKeyBackend> platformBackend()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        int screenNumber = 0;
        std::unique_ptr<xcb_connection_t, ConnectionClose> connection(xcb_connect(nullptr, &screenNumber));
        if (!xcb_connection_has_error(connection.get())) {
            xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
            // Walks to the screen xcb_connect() named; rem stops the walk if the server lists
            // fewer screens.
            for (int i = 0; i < screenNumber && screens.rem; ++i)
                xcb_screen_next(&screens);
            if (screens.rem)
                return std::make_unique<XcbHotKeyBackend>(std::move(connection), screens.data->root);
        }
        Log(kLogTag, 2, "cannot open an X connection for the hotkeys");
    }
    return std::make_unique<NullHotKeyBackend>();
}

std::unique_ptr<HotKeyBackend>& backendSlot()
{
    // Shared by instance() and setInstance(), and created on first call, so it does not depend on
    // the start-up order of other statics.
    static std::unique_ptr<HotKeyBackend> backend;
    return backend;
}
} // namespace

HotKeyBackend* HotKeyBackend::instance()
{
    std::unique_ptr<HotKeyBackend>& backend = backendSlot();
    // Also rebuilds the platform's backend after setInstance(nullptr).
    if (!backend)
        backend = platformBackend();
    return backend.get();
}

void HotKeyBackend::setInstance(std::unique_ptr<HotKeyBackend> backend)
{
    // Destroys the previous backend, so a pointer obtained earlier from instance() must not be
    // used after this.
    backendSlot() = std::move(backend);
}
