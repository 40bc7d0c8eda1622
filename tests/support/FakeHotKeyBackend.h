#pragma once

#include "preferences/HotKeyBackend.h"

#include <QMap>
#include <QPair>
#include <QSet>

// A desktop hot-key service in memory: combinations "held elsewhere" are refused, and press()
// plays a key press on the desktop.
class FakeHotKeyBackend : public HotKeyBackend {
public:
    using Combination = QPair<int, uint>; // key number, registration-form modifiers

    bool installHandler(PressHandler handler) override
    {
        m_handler = std::move(handler);
        ++handlerInstalls;
        return true;
    }
    void removeHandler() override { m_handler = nullptr; }
    bool registerHotKey(int keyCode, uint carbonFlags, quint32 hotKeyId) override
    {
        const Combination combination(keyCode, carbonFlags);
        if (heldElsewhere.contains(combination) || grabs.values().contains(combination))
            return false;
        grabs.insert(hotKeyId, combination);
        return true;
    }
    void unregisterHotKey(quint32 hotKeyId) override { grabs.remove(hotKeyId); }
    bool isHeldElsewhere(int keyCode, uint carbonFlags) override
    {
        ++probes;
        return heldElsewhere.contains(Combination(keyCode, carbonFlags));
    }

    bool hasHandler() const { return bool(m_handler); }
    // The desktop sees the combination pressed: the id holding it is reported, if any.
    void press(int keyCode, uint carbonFlags)
    {
        const quint32 id = grabs.key(Combination(keyCode, carbonFlags), 0);
        if (id && m_handler)
            m_handler(id);
    }

    QMap<quint32, Combination> grabs;
    QSet<Combination> heldElsewhere;
    int handlerInstalls = 0;
    int probes = 0;

private:
    PressHandler m_handler;
};
