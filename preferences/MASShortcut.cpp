/*
 * Converts a shortcut between its forms and decides whether it may be used. Key events and stored
 * maps come in as a key number with modifier flags; display text, key equivalents and the
 * registration form are worked out from these on demand. isValid() judges the combination by
 * itself, while isTakenError() asks the hotkey backend and then the program's own actions. When a
 * combination is taken, the error it fills carries the choices that attemptRecoveryFromError()
 * later acts on. The rule for Alt combinations is one switch shared by the whole process.
 */
#include "MASShortcut.h"

#include "HotKeyBackend.h"
#include "KeyCodeMap.h"

#include "Log.h"
#include "foundation/KeyboardLayout.h"
#include "foundation/OSServiceUtils.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {
const char* const kLogTag = "MASShortcut";
// These two names are part of the stored format: with other names, shortcuts saved earlier would
// read back as none.
const char* const kKeyCode = "KeyCode";
const char* const kModifierFlags = "ModifierFlags";

// Read by isValid() as its last word on Alt combinations; a change affects later checks, not
// shortcuts already accepted.
bool s_allowsAnyHotkeyWithOptionModifier = false;

// Key numbers of the stored format that the shortcut texts and rules name.
enum KeyNumber {
    Key_Return = 36,
    Key_Tab = 48,
    Key_Space = 49,
    Key_Delete = 51,
    Key_Escape = 53,
    Key_KeypadClear = 71,
    Key_KeypadEnter = 76,
    Key_Help = 114,
    Key_Home = 115,
    Key_PageUp = 116,
    Key_ForwardDelete = 117,
    Key_End = 119,
    Key_PageDown = 121,
    Key_Left = 123,
    Key_Right = 124,
    Key_Down = 125,
    Key_Up = 126,
};

// F1..F20 in order.
constexpr int kFunctionKeys[]
    = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90 };
// F17 to F20 still count as function keys in isValid(), but have no "F" text or key equivalent
// here and fall through to the keyboard layout's text.
constexpr int kNamedFunctionKeys = 16;
// The first character of the function keys' key equivalents (F1).
constexpr ushort kFunctionKeyEquivalent = 0xF704;

struct KeyText {
    int keyCode;
    ushort text;
};
// Searched before the keyboard layout is asked, so these keys read the same on any layout.
constexpr KeyText kSymbolKeys[] = {
    { Key_Return, 0x21A9 },
    { Key_Tab, 0x21E5 },
    { Key_Delete, 0x232B },
    { Key_Escape, 0x238B },
    { Key_KeypadClear, 0x2327 },
    { Key_KeypadEnter, 0x2305 },
    { Key_Help, '?' },
    { Key_Home, 0x2196 },
    { Key_PageUp, 0x21DE },
    { Key_ForwardDelete, 0x2326 },
    { Key_End, 0x2198 },
    { Key_PageDown, 0x21DF },
    { Key_Left, 0x2190 },
    { Key_Right, 0x2192 },
    { Key_Down, 0x2193 },
    { Key_Up, 0x2191 },
    // The keypad.
    { 82, '0' },
    { 83, '1' },
    { 84, '2' },
    { 85, '3' },
    { 86, '4' },
    { 87, '5' },
    { 88, '6' },
    { 89, '7' },
    { 91, '8' },
    { 92, '9' },
    { 65, '.' },
    { 67, '*' },
    { 69, '+' },
    { 75, '/' },
    { 78, 0x2013 },
    { 81, '=' },
};

// The position counts from zero: key 99 gives 2 and is shown as F3.
int functionKeyIndex(int keyCode)
{
    for (int i = 0; i < int(std::size(kFunctionKeys)); ++i) {
        if (kFunctionKeys[i] == keyCode)
            return i;
    }
    return -1;
}

// Only characters that read as a key name: letters, digits, punctuation and symbols.
bool isPrintableKeyText(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && !c.isPunct() && !c.isSymbol())
            return false;
    }
    // An empty text passes the loop untouched, so it is turned down here.
    return !text.isEmpty();
}

// The desktop programs that change keyboard shortcuts, in the order they are tried.
QList<OSServiceUtils::DesktopCommand> keyboardSettingsCommands()
{
    return {
        { QStringLiteral("gnome-control-center"), { QStringLiteral("keyboard") } },
        { QStringLiteral("systemsettings"), { QStringLiteral("kcm_keys") } },
        { QStringLiteral("cinnamon-settings"), { QStringLiteral("keyboard") } },
        { QStringLiteral("xfce4-keyboard-settings"), {} },
        { QStringLiteral("mate-keybinding-properties"), {} },
        { QStringLiteral("lxqt-config-input"), {} },
    };
}

QString tr(const char* text)
{
    // The context is spelled out because MASShortcut is no QObject; it has to match the one in the
    // translation files.
    return QCoreApplication::translate("MASShortcut", text);
}

Qt::KeyboardModifiers qtModifiers(uint flags)
{
    // The reverse of modifierFlagsOf(); the two mappings must change together, or a recorded
    // shortcut would be compared with the wrong commands.
    Qt::KeyboardModifiers modifiers;
    if (flags & MASShortcut::Command)
        modifiers |= Qt::ControlModifier;
    if (flags & MASShortcut::Control)
        modifiers |= Qt::MetaModifier;
    if (flags & MASShortcut::Option)
        modifiers |= Qt::AltModifier;
    if (flags & MASShortcut::Shift)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

// The Qt key of a key equivalent, 0 when it names none.
int qtKeyOfEquivalent(const QString& keyEquivalent)
{
    if (keyEquivalent.size() != 1)
        return 0;
    const ushort c = keyEquivalent.at(0).unicode();
    // The range runs from 0xF704 to 0xF713, F1 to F16; 0xF706, for example, gives Qt::Key_F3.
    if (c >= kFunctionKeyEquivalent && c < kFunctionKeyEquivalent + kNamedFunctionKeys)
        return Qt::Key_F1 + (c - kFunctionKeyEquivalent);
    // Qt numbers the keys of printable characters by their upper-case character.
    return keyEquivalent.at(0).toUpper().unicode();
}
} // namespace

MASShortcut::MASShortcut(int keyCode, uint modifierFlags)
{
    // Going through the setters applies their clean-up to events and stored maps as well.
    setKeyCode(keyCode);
    setModifierFlags(modifierFlags);
}

MASShortcut MASShortcut::shortcutWithKeyCode(int keyCode, uint modifierFlags)
{
    return MASShortcut(keyCode, modifierFlags);
}

MASShortcut MASShortcut::shortcutWithEvent(const QKeyEvent& event)
{
    // An event without a scan code, such as a synthetic one, falls back to its Qt key; the keypad
    // flag tells a keypad digit from one in the main block. A keycode missing from the map gives a
    // shortcut with no key that keeps its modifiers.
    const quint32 xKeycode = event.nativeScanCode()
        ? event.nativeScanCode()
        : KeyboardLayout::usKeycode(event.key(), event.modifiers() & Qt::KeypadModifier);
    return MASShortcut(KeyCodeMap::keyCodeForXKeycode(xKeycode), modifierFlagsOf(event.modifiers()));
}

std::optional<MASShortcut> MASShortcut::shortcutWithData(const QVariantMap& data)
{
    bool keyRead = false;
    bool flagsRead = false;
    const int keyCode = data.value(QLatin1String(kKeyCode)).toInt(&keyRead);
    const uint flags = data.value(QLatin1String(kModifierFlags)).toUInt(&flagsRead);
    // Both values must be there and be numbers. An empty map is therefore no shortcut, while a
    // stored key of -1 comes back as a shortcut without a key.
    if (!keyRead || !flagsRead)
        return std::nullopt;
    return MASShortcut(keyCode, flags);
}

uint MASShortcut::modifierFlagsOf(Qt::KeyboardModifiers modifiers)
{
    // Other Qt modifiers, such as the keypad one, are dropped.
    uint flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= Command;
    if (modifiers & Qt::MetaModifier)
        flags |= Control;
    if (modifiers & Qt::AltModifier)
        flags |= Option;
    if (modifiers & Qt::ShiftModifier)
        flags |= Shift;
    return flags;
}

bool MASShortcut::allowsAnyHotkeyWithOptionModifier()
{
    return s_allowsAnyHotkeyWithOptionModifier;
}

void MASShortcut::setAllowsAnyHotkeyWithOptionModifier(bool allow)
{
    s_allowsAnyHotkeyWithOptionModifier = allow;
}

void MASShortcut::setKeyCode(int keyCode)
{
    // All negative numbers become the same value, so two shortcuts without a key compare equal
    // when their modifiers do.
    m_keyCode = keyCode < 0 ? kNoKey : keyCode;
}

void MASShortcut::setModifierFlags(uint modifierFlags)
{
    // Stray bits have to go, because operator== and shouldBypass() compare the whole value.
    m_modifierFlags = modifierFlags & ModifierMask;
}

QVariantMap MASShortcut::data() const
{
    return { { QLatin1String(kKeyCode), m_keyCode }, { QLatin1String(kModifierFlags), m_modifierFlags } };
}

QString MASShortcut::keyCodeString() const
{
    if (m_keyCode == kNoKey)
        return {};
    // The order matters: function keys, Space and the fixed symbols are settled before the layout
    // is asked, and the layout's text is used only if it is printable.
    const int functionKey = functionKeyIndex(m_keyCode);
    if (functionKey >= 0 && functionKey < kNamedFunctionKeys)
        return QStringLiteral("F%1").arg(functionKey + 1);
    if (m_keyCode == Key_Space)
        return tr("Space");
    for (const KeyText& key : kSymbolKeys) {
        if (key.keyCode == m_keyCode)
            return QString(QChar(key.text));
    }
    const quint32 xKeycode = KeyCodeMap::xKeycodeForKeyCode(m_keyCode);
    const QString text = xKeycode ? KeyboardLayout::keyText(xKeycode) : QString();
    return isPrintableKeyText(text) ? text.toUpper() : QString();
}

QString MASShortcut::keyCodeStringForKeyEquivalent() const
{
    const QString text = keyCodeString();
    if (text.size() <= 1)
        return text.toLower();
    // Tested by key number, since the text of Space is a translated word.
    if (m_keyCode == Key_Space)
        return QStringLiteral(" ");
    // "F3" has two characters and becomes the single character 0xF706, which qtKeyOfEquivalent()
    // turns back into the key.
    const int functionKey = functionKeyIndex(m_keyCode);
    if (functionKey >= 0 && functionKey < kNamedFunctionKeys)
        return QString(QChar(ushort(kFunctionKeyEquivalent + functionKey)));
    return {};
}

QString MASShortcut::modifierFlagsString() const
{
    // The order of the names is fixed, so flags 0x140000 read "Ctrl+Super+" in whatever order the
    // keys were pressed.
    QString text;
    if (m_modifierFlags & Command)
        text += QLatin1String("Ctrl+");
    if (m_modifierFlags & Control)
        text += QLatin1String("Super+");
    if (m_modifierFlags & Option)
        text += QLatin1String("Alt+");
    if (m_modifierFlags & Shift)
        text += QLatin1String("Shift+");
    return text;
}

QString MASShortcut::description() const
{
    return modifierFlagsString() + keyCodeString();
}

int MASShortcut::carbonKeyCode() const
{
    // 0 is also the number of a real key, so the result cannot show that the key is missing;
    // keyCode() can.
    return m_keyCode == kNoKey ? 0 : m_keyCode;
}

uint MASShortcut::carbonFlags() const
{
    // The bits differ from the stored ones: 0x140000, Ctrl+Super, becomes 0x1100.
    uint flags = 0;
    if (m_modifierFlags & Command)
        flags |= CarbonCommand;
    if (m_modifierFlags & Shift)
        flags |= CarbonShift;
    if (m_modifierFlags & Option)
        flags |= CarbonOption;
    if (m_modifierFlags & Control)
        flags |= CarbonControl;
    return flags;
}

bool MASShortcut::shouldBypass() const
{
    const QString key = keyCodeString();
    // Goes by the letter on the current layout, not by the key's position, and needs Ctrl alone:
    // Ctrl+Shift+W is not bypassed.
    return m_modifierFlags == Command && (key == QLatin1String("W") || key == QLatin1String("Q"));
}

bool MASShortcut::isValid() const
{
    // Function keys are accepted even without a modifier.
    if (functionKeyIndex(m_keyCode) >= 0)
        return true;
    if (!m_modifierFlags)
        return false;
    // Ctrl or Super is enough, whatever else is held.
    if (m_modifierFlags & (Command | Control))
        return true;
    // What is left here is Shift alone, which is refused because it belongs to ordinary typing.
    if (!(m_modifierFlags & Option))
        return false;
    // Alt, with or without Shift, is accepted for these two keys; Alt+S, for one, depends on the
    // switch below.
    if (m_keyCode == Key_Space || m_keyCode == Key_Escape)
        return true;
    return s_allowsAnyHotkeyWithOptionModifier;
}

bool MASShortcut::isTakenError(MASShortcutError* error) const
{
    // Our own hotkeys are not another program's: probing them would release our grab.
    if (!hasGlobalHotkeyMonitor(*this) && HotKeyBackend::instance()->isHeldElsewhere(carbonKeyCode(), carbonFlags())) {
        if (error) {
            error->description = tr("This combination (%1) cannot be used because it is already used by a "
                                    "system-wide keyboard shortcut.")
                                     .arg(description());
            error->recoverySuggestion = tr("If you really want to use this key combination, most shortcuts can be "
                                           "changed in the Keyboard & Mouse panel in System Preferences.");
            error->recoveryOptions = QStringList { tr("OK") };
            // The second choice is offered only when a settings program is found, and it has to
            // stay at index 1, where attemptRecoveryFromError() expects it.
            if (OSServiceUtils::firstCommandOnPath(keyboardSettingsCommands()))
                error->recoveryOptions << tr("Change in System Preferences");
        }
        return true;
    }
    // Reached for our own registered hotkeys too, so a clash with one of the program's commands is
    // still found.
    return isKeyEquivalent(keyCodeStringForKeyEquivalent(), m_modifierFlags, error);
}

bool MASShortcut::isKeyEquivalent(const QString& keyEquivalent, uint flags, MASShortcutError* error)
{
    const int key = qtKeyOfEquivalent(keyEquivalent);
    if (!key)
        return false;
    // Qt packs key and modifiers into one number: "w" with Command becomes 0x57 with 0x04000000,
    // that is Ctrl+W.
    const QKeySequence wanted(key | int(qtModifiers(flags)));
    // Covers hidden windows and disabled actions too, but an action that was added to no widget is
    // not seen.
    for (const QWidget* widget : QApplication::allWidgets()) {
        for (const QAction* action : widget->actions()) {
            if (!action->shortcuts().contains(wanted))
                continue;
            if (error) {
                // The ampersand marks the mnemonic letter, so "&Quit" is shown as "Quit".
                error->description = tr("This shortcut cannot be used because it is already used by the menu item "
                                        "\u2018%1\u2019.")
                                         .arg(action->text().remove(QLatin1Char('&')));
                // Clears what an earlier check may have left in the caller's error; without
                // options, attemptRecoveryFromError() does nothing for it.
                error->recoverySuggestion.clear();
                error->recoveryOptions.clear();
            }
            return true;
        }
    }
    return false;
}

bool MASShortcut::attemptRecoveryFromError(const MASShortcutError& error, int optionIndex, MASShortcutError* failure)
{
    // Index 0 is the plain OK, and a list with fewer than two entries did not offer the settings.
    if (optionIndex != 1 || error.recoveryOptions.size() < 2)
        return false;
    const std::optional<OSServiceUtils::DesktopCommand> command
        = OSServiceUtils::firstCommandOnPath(keyboardSettingsCommands());
    // True means that the settings program was started, not that the combination is free now; that
    // takes a new isTakenError() call.
    if (command && OSServiceUtils::startDesktopCommand(*command))
        return true;
    // The reason tells a program that was found but did not start from none being found, as the
    // search is repeated here and may end differently.
    const QString reason = command ? tr("%1 could not be started.").arg(command->program)
                                   : tr("No keyboard settings program was found.");
    Log(kLogTag, 2, "%s", qUtf8Printable(reason));
    if (failure)
        *failure = MASShortcutError { reason, QString(), QStringList { tr("OK") } };
    return false;
}
