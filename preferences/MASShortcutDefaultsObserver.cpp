/*
 * Each direction has its own slot, and each slot raises a flag while it writes so that the
 * opposite slot returns early. This works because the connections are direct within one thread:
 * the answering signal arrives before the setter returns and the flag drops.
 */
#include "MASShortcutDefaultsObserver.h"

#include "MASShortcutView.h"
#include "ShortcutStore.h"

#include "Log.h"

#include <QScopedValueRollback>

MASShortcutDefaultsObserver::MASShortcutDefaultsObserver(MASShortcutView* shortcutView, const QString& userDefaultsKey)
    : m_shortcutView(shortcutView)
    , m_userDefaultsKey(userDefaultsKey)
    , m_originalShortcut(shortcutView->shortcutValue())
{
    ShortcutStore* store = ShortcutStore::instance();
    // Loaded before the connects, so this first fill is not written back to the store.
    m_shortcutView->setShortcutValue(store->shortcut(m_userDefaultsKey));
    connect(store, &ShortcutStore::changed, this, &MASShortcutDefaultsObserver::showStoredValue);
    connect(m_shortcutView, &MASShortcutView::shortcutValueChanged, this, &MASShortcutDefaultsObserver::storeViewValue);
}

MASShortcutDefaultsObserver::~MASShortcutDefaultsObserver()
{
    disconnect(ShortcutStore::instance(), nullptr, this, nullptr);
    disconnect(m_shortcutView, nullptr, this, nullptr);
    // Needs a living view, which is why the view's destructor resets its observer first.
    m_shortcutView->setShortcutValue(m_originalShortcut);
}

void MASShortcutDefaultsObserver::storeViewValue()
{
    if (m_settingView)
        return;
    const std::optional<MASShortcut>& shortcut = m_shortcutView->shortcutValue();
    Log("Hotkey", 1, "%s: %s", qUtf8Printable(m_userDefaultsKey),
        shortcut ? qUtf8Printable(shortcut->description()) : "no shortcut");
    const QScopedValueRollback<bool> writing(m_writingDefaults, true);
    // A cleared field passes nullopt on to the store.
    ShortcutStore::instance()->setShortcut(m_userDefaultsKey, shortcut);
}

void MASShortcutDefaultsObserver::showStoredValue()
{
    if (m_writingDefaults)
        return;
    const QScopedValueRollback<bool> setting(m_settingView, true);
    // Runs on a change of any key; an equal value makes the view's setter return without a signal.
    m_shortcutView->setShortcutValue(ShortcutStore::instance()->shortcut(m_userDefaultsKey));
}
