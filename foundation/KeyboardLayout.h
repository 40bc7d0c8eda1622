#pragma once

#include <QString>

// The X server's keyboard layout: what a key types and which layout group is active. Without an
// X connection (the offscreen platform) a US layout stands in, so shortcuts still read sensibly.
class KeyboardLayout {
public:
    KeyboardLayout() = delete;

    // X keycodes of the keys the program names itself.
    static constexpr quint32 kKeycodeA = 38;

    // What the key types with no modifier held in the active group: empty for dead keys, keys that
    // type nothing and unknown keycodes.
    static QString keyText(quint32 xKeycode);
    // The X keycode of a Qt key on a US keyboard (keypad keys apart), 0 when it has none. Offscreen
    // key events carry no native scan code; this stands in for it.
    static quint32 usKeycode(int qtKey, bool keypad);
    // Whether the active group types 'a' at the A key.
    static bool activeGroupIsLatin();
    // The active group's name as the layout describes it ("English (US)"); empty when unknown.
    static QString activeGroupName();
    // Locks the first group that types 'a' at the A key; false when there is none.
    static bool lockLatinGroup();
};
