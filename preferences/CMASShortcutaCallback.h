#pragma once

// What a pressed global hotkey runs.
class CMASShortcutaCallback {
public:
    virtual ~CMASShortcutaCallback() = default;
    virtual void onAction() = 0;
};
