#pragma once

#include <QString>

#include <memory>

class CMASShortcutaCallback;
class MASShortcutView;

// One global hotkey for as long as this object lives: the field is bound to the stored hotkey, and
// the hotkey is registered with the desktop, running the callback when pressed. Destroying it
// lets go of the hotkey, which stays registered while another object holds it; the field stays
// bound until it goes itself.
class CMASShortcut {
public:
    CMASShortcut();
    ~CMASShortcut();
    CMASShortcut(const CMASShortcut&) = delete;
    CMASShortcut& operator=(const CMASShortcut&) = delete;

    // The callback must outlive this object.
    void AddShortcutView(MASShortcutView* view, CMASShortcutaCallback* callback, const QString& userDefaultsKey);

private:
    class AppDelegate;
    std::unique_ptr<AppDelegate> m_delegate;
};
