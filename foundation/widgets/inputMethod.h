#pragma once

// The keyboard's input source as the hotkey fields see it: shortcuts are read as Latin letters,
// so a field asks the user to switch when another script is active.
class inputMethod {
public:
    inputMethod() = delete;

    // Whether the active keyboard group types Latin letters.
    static bool currentInputMethodIsABC();
    // Switches to the first keyboard group that types Latin letters; nothing happens when there is none.
    static void setInputMethodABC();
};
