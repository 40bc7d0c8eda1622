/*
 * Passes the hotkey fields' questions on to KeyboardLayout and logs the result of each check with
 * the active group's name.
 */
#include "inputMethod.h"

#include "Log.h"
#include "foundation/KeyboardLayout.h"

bool inputMethod::currentInputMethodIsABC()
{
    const bool latin = KeyboardLayout::activeGroupIsLatin();
    Log("inputMethed", 1, "Current input methoed : %s, Latin : %d", qUtf8Printable(KeyboardLayout::activeGroupName()),
        int(latin));
    return latin;
}

void inputMethod::setInputMethodABC()
{
    KeyboardLayout::lockLatinGroup();
}
