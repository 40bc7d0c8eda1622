#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class MASShortcutUserDefaultsHotKey;
class QKeyEvent;

// Why a shortcut cannot be used, as the shortcut field shows it: the message, a hint, and the
// choices that the field offers (index 1 opens the desktop's keyboard settings).
struct MASShortcutError {
    QString description;
    QString recoverySuggestion;
    QStringList recoveryOptions;
};

// One keyboard shortcut: a key number and a set of modifiers. The stored format keeps the numbers of
// an Apple keyboard and its modifier mask (Command, Control, Option, Shift); on a PC keyboard Ctrl is
// Command, Super is Control and Alt is Option, as Qt maps them. A missing shortcut is std::nullopt.
class MASShortcut {
public:
    static constexpr int kNoKey = -1;
    enum ModifierFlag : uint {
        Shift = 0x20000,
        Control = 0x40000,
        Option = 0x80000,
        Command = 0x100000,
        ModifierMask = Shift | Control | Option | Command,
    };
    // The registration form's modifier bits.
    enum CarbonFlag : uint {
        CarbonCommand = 0x100,
        CarbonShift = 0x200,
        CarbonOption = 0x800,
        CarbonControl = 0x1000,
    };

    MASShortcut(int keyCode, uint modifierFlags);

    static MASShortcut shortcutWithKeyCode(int keyCode, uint modifierFlags);
    // The key of the event, from its X keycode (or, without one, a US keyboard's), and its modifiers.
    static MASShortcut shortcutWithEvent(const QKeyEvent& event);
    // The stored form back; an empty or unreadable map is no shortcut.
    static std::optional<MASShortcut> shortcutWithData(const QVariantMap& data);
    // The modifier flags of Qt's modifiers.
    static uint modifierFlagsOf(Qt::KeyboardModifiers modifiers);

    static bool allowsAnyHotkeyWithOptionModifier();
    static void setAllowsAnyHotkeyWithOptionModifier(bool allow);

    int keyCode() const { return m_keyCode; }
    uint modifierFlags() const { return m_modifierFlags; }
    void setKeyCode(int keyCode);
    void setModifierFlags(uint modifierFlags);

    // The stored form: "KeyCode" (-1 for no key) and "ModifierFlags".
    QVariantMap data() const;

    QString keyCodeString() const;
    QString keyCodeStringForKeyEquivalent() const;
    // "Ctrl+Super+Alt+Shift+", only the modifiers held.
    QString modifierFlagsString() const;
    QString description() const;
    int carbonKeyCode() const;
    uint carbonFlags() const;

    // Ctrl+W and Ctrl+Q close windows and the program: never taken as a shortcut.
    bool shouldBypass() const;
    bool isValid() const;
    // Whether another program already holds the combination, or a command of this program answers it.
    bool isTakenError(MASShortcutError* error = nullptr) const;
    // Whether one of the program's commands answers the key equivalent with these modifier flags.
    static bool isKeyEquivalent(const QString& keyEquivalent, uint flags, MASShortcutError* error = nullptr);
    // Carries out the recovery option the user chose for error; true when recovered. A failure to open
    // the keyboard settings fills failure and returns false.
    static bool attemptRecoveryFromError(
        const MASShortcutError& error, int optionIndex, MASShortcutError* failure = nullptr);

    // Global hotkeys. A monitor is the name under which a registered combination is kept.
    using Handler = std::function<void()>;
    using UserDefaultsHotKeys = std::map<QString, std::unique_ptr<MASShortcutUserDefaultsHotKey>>;
    // Grabs the combination for the whole desktop; its presses run handler. Empty when the combination
    // is registered already or the desktop refuses it.
    static QString addGlobalHotkeyMonitorWithShortcut(const MASShortcut& shortcut, Handler handler);
    static void removeGlobalHotkeyMonitor(const QString& monitor);
    static bool hasGlobalHotkeyMonitor(const MASShortcut& shortcut);
    // A hotkey that follows the stored shortcut of key, re-registered whenever the store changes.
    // Several holders (the preferences window, the reminder) may hold one key: it stays grabbed
    // until the last lets go, presses run the latest holder's handler, and a second registration
    // by the same holder replaces its first.
    static void registerGlobalShortcutWithUserDefaultsKey(
        const QString& key, Handler handler, const void* holder = nullptr);
    static void unregisterGlobalShortcutWithUserDefaultsKey(const QString& key, const void* holder = nullptr);
    static const UserDefaultsHotKeys& registeredUserDefaultsHotKeys();

    bool operator==(const MASShortcut& other) const
    {
        return m_keyCode == other.m_keyCode && m_modifierFlags == other.m_modifierFlags;
    }
    bool operator!=(const MASShortcut& other) const { return !(*this == other); }

private:
    int m_keyCode = kNoKey;
    uint m_modifierFlags = 0;
};
