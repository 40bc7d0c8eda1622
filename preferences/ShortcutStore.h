#pragma once

#include "MASShortcut.h"

#include <QObject>

// The stored global hotkeys: an INI file of their own beside the settings file, so that writing a
// preference re-registers no hotkey. Each key holds "KeyCode" and "ModifierFlags", nothing when cleared.
class ShortcutStore : public QObject {
    Q_OBJECT
public:
    static ShortcutStore* instance();

    static QString filePath();
    std::optional<MASShortcut> shortcut(const QString& key) const;
    // Stores the shortcut (nullopt clears it), writes the file and announces the change.
    void setShortcut(const QString& key, const std::optional<MASShortcut>& shortcut);

signals:
    // Some key changed.
    void changed();

private:
    ShortcutStore() = default;
};
