#include "MASShortcutHotKey.h"

#include "HotKeyBackend.h"
#include "ShortcutStore.h"

#include <algorithm>
#include <map>

namespace {
// The process-wide hot-key state. One object, so that at exit the followers of stored keys go
// before the registry they remove themselves from, and both before the backend.
struct HotKeyState {
    HotKeyState() { HotKeyBackend::instance(); }

    std::map<QString, std::unique_ptr<MASShortcutHotKey>> registry;
    MASShortcut::UserDefaultsHotKeys userDefaultsHotKeys;
    // Counts every attempt, so an id is never given twice in a run.
    quint32 hotKeyCounter = 0;
    bool handlerInstalled = false;
};

HotKeyState& state()
{
    static HotKeyState hotKeys;
    return hotKeys;
}

// Keyed by key number and modifiers: two combinations may read alike (keypad 1 and 1).
QString monitorName(const MASShortcut& shortcut)
{
    return QStringLiteral("%1/%2").arg(shortcut.keyCode()).arg(shortcut.modifierFlags());
}

void dispatchPress(quint32 hotKeyId)
{
    for (const auto& entry : state().registry) {
        if (entry.second->carbonHotKeyID() != hotKeyId)
            continue;
        // The handler may unregister hot keys, this one included.
        const MASShortcut::Handler handler = entry.second->handler();
        if (handler)
            handler();
        return;
    }
}
} // namespace

std::unique_ptr<MASShortcutHotKey> MASShortcutHotKey::install(const MASShortcut& shortcut, MASShortcut::Handler handler)
{
    HotKeyBackend* backend = HotKeyBackend::instance();
    if (!state().handlerInstalled) {
        if (!backend->installHandler(dispatchPress))
            return nullptr;
        state().handlerInstalled = true;
    }
    const quint32 id = ++state().hotKeyCounter;
    if (!backend->registerHotKey(shortcut.carbonKeyCode(), shortcut.carbonFlags(), id))
        return nullptr;
    return std::unique_ptr<MASShortcutHotKey>(new MASShortcutHotKey(shortcut, std::move(handler), id));
}

MASShortcutHotKey::MASShortcutHotKey(const MASShortcut& shortcut, MASShortcut::Handler handler, quint32 id)
    : m_shortcut(shortcut)
    , m_handler(std::move(handler))
    , m_carbonHotKeyID(id)
{
}

MASShortcutHotKey::~MASShortcutHotKey()
{
    HotKeyBackend::instance()->unregisterHotKey(m_carbonHotKeyID);
}

QString MASShortcut::addGlobalHotkeyMonitorWithShortcut(const MASShortcut& shortcut, Handler handler)
{
    const QString name = monitorName(shortcut);
    if (state().registry.count(name))
        return {};
    std::unique_ptr<MASShortcutHotKey> hotKey = MASShortcutHotKey::install(shortcut, std::move(handler));
    if (!hotKey) {
        // A refused first registration leaves the press handler without a hot key to serve.
        if (state().registry.empty() && state().handlerInstalled) {
            HotKeyBackend::instance()->removeHandler();
            state().handlerInstalled = false;
        }
        return {};
    }
    state().registry[name] = std::move(hotKey);
    return name;
}

void MASShortcut::removeGlobalHotkeyMonitor(const QString& monitor)
{
    if (monitor.isEmpty() || !state().registry.erase(monitor))
        return;
    if (state().registry.empty() && state().handlerInstalled) {
        HotKeyBackend::instance()->removeHandler();
        state().handlerInstalled = false;
    }
}

bool MASShortcut::hasGlobalHotkeyMonitor(const MASShortcut& shortcut)
{
    return state().registry.count(monitorName(shortcut)) > 0;
}

void MASShortcut::registerGlobalShortcutWithUserDefaultsKey(const QString& key, Handler handler, const void* holder)
{
    std::unique_ptr<MASShortcutUserDefaultsHotKey>& hotKey = state().userDefaultsHotKeys[key];
    if (!hotKey)
        hotKey = std::make_unique<MASShortcutUserDefaultsHotKey>(key);
    hotKey->hold(holder, std::move(handler));
}

void MASShortcut::unregisterGlobalShortcutWithUserDefaultsKey(const QString& key, const void* holder)
{
    const auto hotKey = state().userDefaultsHotKeys.find(key);
    if (hotKey == state().userDefaultsHotKeys.end())
        return;
    hotKey->second->letGo(holder);
    if (hotKey->second->holderCount() == 0)
        state().userDefaultsHotKeys.erase(hotKey);
}

const MASShortcut::UserDefaultsHotKeys& MASShortcut::registeredUserDefaultsHotKeys()
{
    return state().userDefaultsHotKeys;
}

MASShortcutUserDefaultsHotKey::MASShortcutUserDefaultsHotKey(const QString& userDefaultsKey)
    : m_userDefaultsKey(userDefaultsKey)
{
    // Queued: the store changes while the shortcut field is still handling its key press.
    connect(ShortcutStore::instance(), &ShortcutStore::changed, this, &MASShortcutUserDefaultsHotKey::reinstall,
        Qt::QueuedConnection);
    installFromDefaults();
}

MASShortcutUserDefaultsHotKey::~MASShortcutUserDefaultsHotKey()
{
    MASShortcut::removeGlobalHotkeyMonitor(m_monitor);
}

void MASShortcutUserDefaultsHotKey::installFromDefaults()
{
    const std::optional<MASShortcut> shortcut = ShortcutStore::instance()->shortcut(m_userDefaultsKey);
    if (shortcut)
        m_monitor = MASShortcut::addGlobalHotkeyMonitorWithShortcut(*shortcut, [this] { runLatestHandler(); });
}

void MASShortcutUserDefaultsHotKey::hold(const void* holder, MASShortcut::Handler handler)
{
    letGo(holder);
    m_holders.emplace_back(holder, std::move(handler));
}

void MASShortcutUserDefaultsHotKey::letGo(const void* holder)
{
    m_holders.erase(std::remove_if(m_holders.begin(), m_holders.end(),
                        [holder](const auto& entry) { return entry.first == holder; }),
        m_holders.end());
}

void MASShortcutUserDefaultsHotKey::runLatestHandler() const
{
    if (m_holders.empty())
        return;
    // The handler may let this hot key go, and with it this object.
    const MASShortcut::Handler handler = m_holders.back().second;
    if (handler)
        handler();
}

void MASShortcutUserDefaultsHotKey::reinstall()
{
    MASShortcut::removeGlobalHotkeyMonitor(m_monitor);
    m_monitor.clear();
    installFromDefaults();
}
