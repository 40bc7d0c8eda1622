#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// The desktop's hot-key service: grabs a key combination for the whole desktop and reports its
// presses. Combinations come in the registration form: a key number and MASShortcut::CarbonFlag bits.
class HotKeyBackend {
public:
    using PressHandler = std::function<void(quint32 hotKeyId)>;

    virtual ~HotKeyBackend() = default;

    // Starts reporting presses of registered combinations; false when they cannot be delivered.
    virtual bool installHandler(PressHandler handler) = 0;
    virtual void removeHandler() = 0;
    // Grabs the combination for id; false when the desktop refuses it (another program holds it).
    virtual bool registerHotKey(int keyCode, uint carbonFlags, quint32 hotKeyId) = 0;
    virtual void unregisterHotKey(quint32 hotKeyId) = 0;
    // Whether another program holds the combination: grabbed and released at once.
    virtual bool isHeldElsewhere(int keyCode, uint carbonFlags) = 0;

    // The X server's when the program runs on one, else one that refuses every combination.
    static HotKeyBackend* instance();
    // Tests put a fake in its place; nullptr goes back to the platform's.
    static void setInstance(std::unique_ptr<HotKeyBackend> backend);
};
