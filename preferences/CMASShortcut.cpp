#include "CMASShortcut.h"

#include "CMASShortcutaCallback.h"
#include "MASShortcut.h"
#include "MASShortcutView.h"

// Ties the field, the stored hotkey and the callback together, and remembers the key it registered,
// so that unregistering never depends on the field still being there.
class CMASShortcut::AppDelegate {
public:
    void setCallback(CMASShortcutaCallback* callback, MASShortcutView* view, const QString& userDefaultsKey)
    {
        unSetCallback();
        view->setAssociatedUserDefaultsKey(userDefaultsKey);
        MASShortcut::registerGlobalShortcutWithUserDefaultsKey(
            userDefaultsKey, [callback] { callback->onAction(); }, this);
        m_userDefaultsKey = userDefaultsKey;
    }

    void unSetCallback()
    {
        if (m_userDefaultsKey.isEmpty())
            return;
        MASShortcut::unregisterGlobalShortcutWithUserDefaultsKey(m_userDefaultsKey, this);
        m_userDefaultsKey.clear();
    }

private:
    QString m_userDefaultsKey;
};

CMASShortcut::CMASShortcut()
    : m_delegate(std::make_unique<AppDelegate>())
{
}

CMASShortcut::~CMASShortcut()
{
    m_delegate->unSetCallback();
}

void CMASShortcut::AddShortcutView(
    MASShortcutView* view, CMASShortcutaCallback* callback, const QString& userDefaultsKey)
{
    m_delegate->setCallback(callback, view, userDefaultsKey);
}
