#pragma once

#include "MASShortcut.h"

#include <QObject>

#include <memory>

// One combination grabbed for the whole desktop, released when the object goes.
class MASShortcutHotKey {
public:
    // Grabs the shortcut under the next hot-key id; nullptr when the desktop refuses it.
    static std::unique_ptr<MASShortcutHotKey> install(const MASShortcut& shortcut, MASShortcut::Handler handler);
    ~MASShortcutHotKey();
    MASShortcutHotKey(const MASShortcutHotKey&) = delete;
    MASShortcutHotKey& operator=(const MASShortcutHotKey&) = delete;

    const MASShortcut& shortcut() const { return m_shortcut; }
    const MASShortcut::Handler& handler() const { return m_handler; }
    quint32 carbonHotKeyID() const { return m_carbonHotKeyID; }

private:
    MASShortcutHotKey(const MASShortcut& shortcut, MASShortcut::Handler handler, quint32 id);

    MASShortcut m_shortcut;
    MASShortcut::Handler m_handler;
    quint32 m_carbonHotKeyID;
};

// A hotkey that follows the stored shortcut of one key: registered from the store, and again after
// every change of the store.
class MASShortcutUserDefaultsHotKey : public QObject {
public:
    MASShortcutUserDefaultsHotKey(const QString& userDefaultsKey, MASShortcut::Handler handler);
    ~MASShortcutUserDefaultsHotKey() override;

    const QString& userDefaultsKey() const { return m_userDefaultsKey; }
    // The registry name of the current registration, empty when there is none.
    const QString& monitor() const { return m_monitor; }

private:
    void installFromDefaults();
    void reinstall();

    QString m_userDefaultsKey;
    MASShortcut::Handler m_handler;
    QString m_monitor;
};
