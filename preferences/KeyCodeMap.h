#pragma once

#include <QtGlobal>

// Shortcuts keep the key numbers of the stored format, which are those of an Apple keyboard; the X
// server names keys by keycode (evdev + 8). This maps one to the other, key by physical key.
class KeyCodeMap {
public:
    KeyCodeMap() = delete;

    // The key number of an X keycode; -1 when the keycode has none.
    static int keyCodeForXKeycode(quint32 xKeycode);
    // The X keycode of a key number; 0 when the key has none on a PC keyboard.
    static quint32 xKeycodeForKeyCode(int keyCode);
};
