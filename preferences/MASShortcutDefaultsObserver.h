#pragma once

#include "MASShortcut.h"

#include <QObject>

#include <optional>

class MASShortcutView;

// Keeps one shortcut field and one stored hotkey alike: what the user types is stored at once, and
// a change of the store shows in the field. Ending the binding stops both before the field gets back
// what it showed when bound, so the store is never written on the way out.
class MASShortcutDefaultsObserver : public QObject {
    Q_OBJECT
public:
    MASShortcutDefaultsObserver(MASShortcutView* shortcutView, const QString& userDefaultsKey);
    ~MASShortcutDefaultsObserver() override;

    QString userDefaultsKey() const { return m_userDefaultsKey; }

private:
    void storeViewValue();
    void showStoredValue();

    MASShortcutView* m_shortcutView;
    QString m_userDefaultsKey;
    std::optional<MASShortcut> m_originalShortcut;
    // Each side's change reaches the other and would come back: these cut the loop.
    bool m_writingDefaults = false;
    bool m_settingView = false;
};
