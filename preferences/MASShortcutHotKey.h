#pragma once

#include "MASShortcut.h"

#include <QObject>

#include <memory>
#include <utility>
#include <vector>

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
// every change of the store. It keeps its holders, each with its handler; a press runs the latest.
class MASShortcutUserDefaultsHotKey : public QObject {
public:
    explicit MASShortcutUserDefaultsHotKey(const QString& userDefaultsKey);
    ~MASShortcutUserDefaultsHotKey() override;

    const QString& userDefaultsKey() const { return m_userDefaultsKey; }
    // The registry name of the current registration, empty when there is none.
    const QString& monitor() const { return m_monitor; }

    // A holder already holding gets the new handler, and counts once.
    void hold(const void* holder, MASShortcut::Handler handler);
    void letGo(const void* holder);
    int holderCount() const { return int(m_holders.size()); }

private:
    void installFromDefaults();
    void reinstall();
    void runLatestHandler() const;

    QString m_userDefaultsKey;
    std::vector<std::pair<const void*, MASShortcut::Handler>> m_holders;
    QString m_monitor;
};
