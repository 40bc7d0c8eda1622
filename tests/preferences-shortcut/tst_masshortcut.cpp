/*
 * Checks global hotkeys from key codes and texts through registration to the stored settings, with
 * a fake in place of the desktop's hotkey service. init() installs a new FakeHotKeyBackend before
 * a test function or data row; the test registers through MASShortcut, then reads the fake's grabs
 * or calls press() to play the user. cleanup() lets go of the two stored keys and then expects no
 * grab to be left, so a test must remove the monitors it added itself. A change made through
 * ShortcutStore reaches the grabs once the event loop has run, which is why those tests call
 * processEvents().
 */
#include "preferences/HotKeyBackend.h"
#include "preferences/KeyCodeMap.h"
#include "preferences/MASShortcut.h"
#include "preferences/MASShortcutHotKey.h"
#include "preferences/ShortcutStore.h"
#include "support/FakeHotKeyBackend.h"

#include "RySettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {
// Command prints as Ctrl and Control prints as Super, so kCmd | kCtl is the combination Ctrl+Super
// in the texts below.
constexpr uint kCmd = MASShortcut::Command;
constexpr uint kCtl = MASShortcut::Control;
constexpr uint kOpt = MASShortcut::Option;
constexpr uint kShift = MASShortcut::Shift;
// These number keys, not characters: kKey1 and kKeypad1 both type 1 and still have to be told
// apart.
constexpr int kKeyS = 1;
constexpr int kKeyR = 15;
constexpr int kKey1 = 18;
constexpr int kKeypad1 = 83;

// Writes an executable shell script into folder.
void writeScript(const QString& path, const QByteArray& body)
{
    // QVERIFY returns without a value when it fails, so this helper has to be void.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    // A newly written file has no execute bit, and without it the script could not be started as a
    // program.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}
} // namespace

class TestMASShortcut : public QObject {
    Q_OBJECT

private:
    // Not owned: init() hands the fake to HotKeyBackend and keeps this pointer to look inside it.
    // It is good until the next setInstance().
    FakeHotKeyBackend* m_backend = nullptr;
    // Holds the settings and the shortcut file, and is deleted together with the test object.
    QTemporaryDir m_home;
    // PATH as it was at the start. Some tests point PATH at a temporary folder, and init() puts
    // this value back.
    QByteArray m_path;

private slots:
    void initTestCase()
    {
        // Set before a test touches the store, so that the shortcut file lands in m_home and not
        // among the user's own settings.
        RySettings::setStorePath(m_home.filePath(QStringLiteral("settings.ini")));
        m_path = qgetenv("PATH");
    }

    void init()
    {
        // A new fake brings fresh grabs, held combinations and counters, so that numbers such as
        // probes can be compared with fixed values.
        auto backend = std::make_unique<FakeHotKeyBackend>();
        // Taken before the move, which leaves the unique_ptr null.
        m_backend = backend.get();
        HotKeyBackend::setInstance(std::move(backend));
        // Shortcuts saved by an earlier test must not be found by the next one.
        QFile::remove(ShortcutStore::filePath());
        qputenv("PATH", m_path);
    }

    void cleanup()
    {
        // Covers a test that stopped at a failed check while one of its stored keys was still
        // registered. Letting go of a key that is not registered does nothing.
        for (const QString& key : { QStringLiteral("keysStop"), QStringLiteral("keysPause") })
            MASShortcut::unregisterGlobalShortcutWithUserDefaultsKey(key);
        QCOMPARE(m_backend->grabs.size(), 0);
        // The setting belongs to the class and not to one shortcut, so a value set by validity()
        // would otherwise carry over into later tests.
        MASShortcut::setAllowsAnyHotkeyWithOptionModifier(false);
    }

    // First, so that no registration of this run came before.
    void registryIdsStartAtOneAndAreNeverReused()
    {
        // An empty handler is accepted; the grab alone matters here.
        const QString first = MASShortcut::addGlobalHotkeyMonitorWithShortcut(MASShortcut(kKeyS, kCmd | kCtl), {});
        QCOMPARE(m_backend->grabs.keys(), QList<quint32> { 1 });
        MASShortcut::removeGlobalHotkeyMonitor(first);
        // A refused attempt uses up its id as well.
        m_backend->heldElsewhere.insert({ kKeyR, MASShortcut(kKeyR, kCmd).carbonFlags() });
        QVERIFY(MASShortcut::addGlobalHotkeyMonitorWithShortcut(MASShortcut(kKeyR, kCmd), {}).isEmpty());
        const QString again = MASShortcut::addGlobalHotkeyMonitorWithShortcut(MASShortcut(kKeyS, kCmd | kCtl), {});
        // The first grab had id 1 and the refused one used up 2, so this one gets 3 although 1 is
        // free again.
        QCOMPARE(m_backend->grabs.keys(), QList<quint32> { 3 });
        MASShortcut::removeGlobalHotkeyMonitor(again);
    }

    // The rows spell out the rule: Command or Control makes a key valid, Shift alone does not, and
    // function keys need no modifier. Option alone is enough for Space and Escape, and for a
    // letter once the setting allows it.
    void validity_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<bool>("allowOption");
        QTest::addColumn<bool>("valid");
        QTest::newRow("Ctrl+Super+R") << kKeyR << (kCmd | kCtl) << false << true;
        QTest::newRow("Super+R") << kKeyR << kCtl << false << true;
        QTest::newRow("Shift+R") << kKeyR << kShift << false << false;
        QTest::newRow("R") << kKeyR << 0u << false << false;
        QTest::newRow("F5") << 96 << 0u << false << true;
        QTest::newRow("F20") << 90 << 0u << false << true;
        QTest::newRow("Alt+Space") << 49 << kOpt << false << true;
        QTest::newRow("Alt+Escape") << 53 << kOpt << false << true;
        // Key code 0 is the A key, so 0 cannot stand for "no key"; kNoKey does that.
        QTest::newRow("Alt+A") << 0 << kOpt << false << false;
        QTest::newRow("Alt+A allowed") << 0 << kOpt << true << true;
        // 0x10000 lies outside the modifiers that count, so this is judged like plain R.
        QTest::newRow("Caps Lock only") << kKeyR << 0x10000u << false << false;
    }
    void validity()
    {
        QFETCH(int, keyCode);
        QFETCH(uint, flags);
        QFETCH(bool, allowOption);
        QFETCH(bool, valid);
        MASShortcut::setAllowsAnyHotkeyWithOptionModifier(allowOption);
        QCOMPARE(MASShortcut(keyCode, flags).isValid(), valid);
    }

    // The description is meant for reading and has the letter in upper case; the key equivalent is
    // the bare character in lower case, or an empty string when the key has none.
    void texts_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("keyEquivalent");
        QTest::newRow("layout letter") << kKeyS << (kCmd | kCtl) << "Ctrl+Super+S"
                                       << "s";
        // The flags are given in another order than the text shows: the output order is fixed as
        // Ctrl, Super, Alt, Shift.
        QTest::newRow("every modifier, in order") << kKeyR << (kShift | kOpt | kCtl | kCmd) << "Ctrl+Super+Alt+Shift+R"
                                                  << "r";
        QTest::newRow("layout punctuation") << 44 << kCmd << "Ctrl+/"
                                            << "/";
        // Reads the same as the 1 in the digit row, so a description does not identify a key; the
        // key code does.
        QTest::newRow("keypad digit") << kKeypad1 << kCmd << "Ctrl+1"
                                      << "1";
        // The keypad's minus is written as an en dash, U+2013, and not as the ASCII hyphen.
        QTest::newRow("keypad minus") << 78 << kCmd << QString::fromUtf8("Ctrl+\u2013") << QString::fromUtf8("\u2013");
        // The description spells the name out, while the equivalent is a single private-use
        // character, U+F708.
        QTest::newRow("function key") << 96 << 0u << "F5" << QString(QChar(0xF708));
        QTest::newRow("space") << 49 << kOpt << "Alt+Space"
                               << " ";
        QTest::newRow("return") << 36 << kCmd << QString::fromUtf8("Ctrl+\u21A9") << QString::fromUtf8("\u21A9");
        QTest::newRow("help at insert") << 114 << kCmd << "Ctrl+?"
                                        << "?";
        // Without a key the modifiers still end in a plus sign, as when the user has pressed the
        // modifiers and not yet a key.
        QTest::newRow("no key") << MASShortcut::kNoKey << (kCmd | kCtl) << "Ctrl+Super+" << QString();
        // The two extra bits are dropped, which leaves Command alone and so "Ctrl+S".
        QTest::newRow("masked flags") << kKeyS << (kCmd | 0x10000u | 0x800000u) << "Ctrl+S"
                                      << "s";
        QTest::newRow("key typing nothing") << 57 << kCmd << "Ctrl+" << QString();
    }
    void texts()
    {
        QFETCH(int, keyCode);
        QFETCH(uint, flags);
        QFETCH(QString, description);
        QFETCH(QString, keyEquivalent);
        const MASShortcut shortcut(keyCode, flags);
        QCOMPARE(shortcut.description(), description);
        QCOMPARE(shortcut.keyCodeStringForKeyEquivalent(), keyEquivalent);
        // No bit outside ModifierMask may come back, whatever was passed to the constructor.
        QCOMPARE(shortcut.modifierFlags() & ~uint(MASShortcut::ModifierMask), 0u);
    }

    void registrationForm()
    {
        const MASShortcut shortcut(kKeyS, kShift | kOpt | kCtl | kCmd);
        // Registration uses bits of its own, not those of modifierFlags(): the four modifiers
        // together give 0x1B00.
        QCOMPARE(shortcut.carbonFlags(), 0x100u | 0x200u | 0x800u | 0x1000u);
        // "No key" becomes 0 here, which is also the code of the A key, so this value cannot tell
        // the two apart.
        QCOMPARE(MASShortcut(MASShortcut::kNoKey, kCmd).carbonKeyCode(), 0);
        // Key codes 12 and 13 are bypassed with Command alone; adding Shift ends the exception.
        QVERIFY(MASShortcut(13, kCmd).shouldBypass());
        QVERIFY(MASShortcut(12, kCmd).shouldBypass());
        QVERIFY(!MASShortcut(13, kCmd | kShift).shouldBypass());
    }

    // Reading stored data has three outcomes: a shortcut with a key, a shortcut without one, and
    // no shortcut when the map is empty or the key code is not a number.
    void storedForm_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<bool>("isShortcut");
        QTest::addColumn<int>("keyCode");
        QTest::newRow("a shortcut") << MASShortcut(kKeyS, kCmd | kCtl).data() << true << kKeyS;
        QTest::newRow("no key") << MASShortcut(MASShortcut::kNoKey, kCmd).data() << true << int(MASShortcut::kNoKey);
        // A negative number is not an error: -7 is read as kNoKey and the result still counts as a
        // shortcut.
        QTest::newRow("negative key") << QVariantMap { { "KeyCode", -7 }, { "ModifierFlags", kCmd } } << true
                                      << int(MASShortcut::kNoKey);
        QTest::newRow("nothing") << QVariantMap() << false << 0;
        QTest::newRow("unreadable") << QVariantMap { { "KeyCode", "x" }, { "ModifierFlags", kCmd } } << false << 0;
    }
    void storedForm()
    {
        QFETCH(QVariantMap, data);
        QFETCH(bool, isShortcut);
        QFETCH(int, keyCode);
        const std::optional<MASShortcut> shortcut = MASShortcut::shortcutWithData(data);
        QCOMPARE(shortcut.has_value(), isShortcut);
        // Rows without a shortcut carry a filler 0 as key code, which must not be compared.
        if (shortcut)
            QCOMPARE(shortcut->keyCode(), keyCode);
        QCOMPARE(MASShortcut(MASShortcut::kNoKey, 0).data().value("KeyCode").toInt(), -1);
    }

    // On the usual Linux keyboard setup an X keycode is the kernel's key code plus 8: S is 31
    // there and so 39 here, F1 is 59 and so 67.
    void keyNumbersAndKeycodes_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<uint>("xKeycode");
        QTest::newRow("S") << kKeyS << 39u;
        QTest::newRow("R") << kKeyR << 27u;
        QTest::newRow("1") << kKey1 << 10u;
        QTest::newRow("keypad 1") << kKeypad1 << 87u;
        QTest::newRow("F1") << 122 << 67u;
        QTest::newRow("F12") << 111 << 96u;
        // The modifier keys follow the same swap as the flags: the Command key is the Ctrl key of
        // a PC keyboard, and the Control key is its Super key.
        QTest::newRow("Ctrl is Command") << 55 << 37u;
        QTest::newRow("Super is Control") << 59 << 133u;
    }
    void keyNumbersAndKeycodes()
    {
        QFETCH(int, keyCode);
        QFETCH(uint, xKeycode);
        QCOMPARE(KeyCodeMap::xKeycodeForKeyCode(keyCode), xKeycode);
        QCOMPARE(KeyCodeMap::keyCodeForXKeycode(xKeycode), keyCode);
        // The two directions report a missing key differently. X keycodes start at 8, so 0 is free
        // to mean none, but key number 0 is the A key, so the way back needs -1.
        QCOMPARE(KeyCodeMap::xKeycodeForKeyCode(71), 0u);
        QCOMPARE(KeyCodeMap::keyCodeForXKeycode(255), -1);
    }

    // A scan code of 0 stands for an event without a native keycode; the key is then found from
    // the Qt key and the modifiers.
    void fromKeyEvents_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<uint>("flags");
        QTest::newRow("Ctrl+Super+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::MetaModifier) << 0u << kKeyS
                                      << (kCmd | kCtl);
        QTest::newRow("Alt+Shift+R") << int(Qt::Key_R) << int(Qt::AltModifier | Qt::ShiftModifier) << 0u << kKeyR
                                     << (kOpt | kShift);
        // Differs from the next row in KeypadModifier alone, which selects key 83 over 18 and does
        // not appear in the resulting flags.
        QTest::newRow("keypad 1") << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::KeypadModifier) << 0u << kKeypad1
                                  << kCmd;
        QTest::newRow("1") << int(Qt::Key_1) << int(Qt::ControlModifier) << 0u << kKey1 << kCmd;
        // An X key event names its key by keycode, whatever the layout calls it.
        QTest::newRow("X keycode") << int(Qt::Key_Q) << int(Qt::ControlModifier) << 39u << kKeyS << kCmd;
        // As X reports it: the state before the press, which Qt completes with the key pressed.
        QTest::newRow("modifier alone") << int(Qt::Key_Control) << int(Qt::NoModifier) << 0u << 55 << kCmd;
    }
    void fromKeyEvents()
    {
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(int, keyCode);
        QFETCH(uint, flags);
        // After the scan code come the native virtual key and native modifiers, both left at 0, so
        // the result rests on the Qt values and the scan code.
        const QKeyEvent event(
            QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers), scanCode, 0, 0, QString(), false, 1);
        const MASShortcut shortcut = MASShortcut::shortcutWithEvent(event);
        QCOMPARE(shortcut.keyCode(), keyCode);
        QCOMPARE(shortcut.modifierFlags(), flags);
    }

    void registry()
    {
        int stopPresses = 0;
        const MASShortcut stop(kKeyS, kCmd | kCtl);
        const QString monitor
            = MASShortcut::addGlobalHotkeyMonitorWithShortcut(stop, [&stopPresses] { ++stopPresses; });
        QVERIFY(!monitor.isEmpty());
        QVERIFY(m_backend->hasHandler());
        QVERIFY(MASShortcut::hasGlobalHotkeyMonitor(stop));
        // The same combination twice is refused.
        QVERIFY(MASShortcut::addGlobalHotkeyMonitorWithShortcut(stop, {}).isEmpty());
        // Keypad 1 and 1 read alike but are two keys.
        const QString digit = MASShortcut::addGlobalHotkeyMonitorWithShortcut(MASShortcut(kKey1, kCmd), {});
        const QString keypad = MASShortcut::addGlobalHotkeyMonitorWithShortcut(MASShortcut(kKeypad1, kCmd), {});
        QVERIFY(!digit.isEmpty());
        QVERIFY(!keypad.isEmpty());
        QVERIFY(digit != keypad);
        QCOMPARE(m_backend->grabs.size(), 3);

        // The fake is addressed as the desktop would be, by key code and registration flags, not
        // by a MASShortcut.
        m_backend->press(kKeyS, stop.carbonFlags());
        QCOMPARE(stopPresses, 1);
        // A combination nobody registered reaches nothing.
        m_backend->press(kKeyS, MASShortcut(kKeyS, kCmd | kShift).carbonFlags());
        QCOMPARE(stopPresses, 1);

        MASShortcut::removeGlobalHotkeyMonitor(monitor);
        m_backend->press(kKeyS, stop.carbonFlags());
        QCOMPARE(stopPresses, 1);
        MASShortcut::removeGlobalHotkeyMonitor(digit);
        // The handler serves the monitors together, so it has to stay while the keypad's monitor
        // is left and go with that last one.
        QVERIFY(m_backend->hasHandler());
        MASShortcut::removeGlobalHotkeyMonitor(keypad);
        QVERIFY(!m_backend->hasHandler());
        QVERIFY(m_backend->grabs.isEmpty());
        // The next registration brings the handler back.
        const QString next = MASShortcut::addGlobalHotkeyMonitorWithShortcut(stop, {});
        QVERIFY(m_backend->hasHandler());
        // One install served the first three monitors; the second came with this registration.
        QCOMPARE(m_backend->handlerInstalls, 2);
        MASShortcut::removeGlobalHotkeyMonitor(next);
    }

    void aHandlerMayUnregisterItself()
    {
        // Declared ahead of the registration because the handler captures it by reference. The id
        // is filled in when the call returns, which is before the first press.
        QString monitor;
        int presses = 0;
        const MASShortcut stop(kKeyS, kCmd | kCtl);
        monitor = MASShortcut::addGlobalHotkeyMonitorWithShortcut(stop, [&] {
            ++presses;
            // Removes the entry whose handler is running at that moment, so the registry must not
            // rely on the entry after the call.
            MASShortcut::removeGlobalHotkeyMonitor(monitor);
        });
        m_backend->press(kKeyS, stop.carbonFlags());
        m_backend->press(kKeyS, stop.carbonFlags());
        QCOMPARE(presses, 1);
        QVERIFY(!m_backend->hasHandler());
    }

    void takenByAnotherProgram_data()
    {
        QTest::addColumn<bool>("settingsProgram");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("keyboard settings on PATH") << true << QStringList { "OK", "Change in System Preferences" };
        QTest::newRow("none") << false << QStringList { "OK" };
    }
    void takenByAnotherProgram()
    {
        QFETCH(bool, settingsProgram);
        QFETCH(QStringList, options);
        QTemporaryDir bin;
        const QString started = bin.filePath("started");
        if (settingsProgram)
            writeScript(bin.filePath("xfce4-keyboard-settings"), "echo \"$@\" > " + started.toUtf8() + "\n");
        // Replaces PATH instead of extending it, so that a settings program installed on the
        // machine does not change the result.
        qputenv("PATH", bin.path().toUtf8());

        const MASShortcut altF4(118, kOpt);
        // The fake refuses this pair of key code and flags, as if another program had grabbed it.
        m_backend->heldElsewhere.insert({ 118, altF4.carbonFlags() });
        MASShortcutError error;
        QVERIFY(altF4.isTakenError(&error));
        QCOMPARE(error.description,
            QString("This combination (Alt+F4) cannot be used because it is already used by a system-wide keyboard "
                    "shortcut."));
        QVERIFY(error.recoverySuggestion.startsWith("If you really want to use this key combination"));
        QCOMPARE(error.recoveryOptions, options);
        QVERIFY(m_backend->grabs.isEmpty());

        // The second argument is an index into recoveryOptions. 0 is "OK", which starts nothing
        // and so reports no recovery.
        QVERIFY(!MASShortcut::attemptRecoveryFromError(error, 0));
        MASShortcutError failure;
        // With no settings program the list has one entry, so index 1 points past its end: the
        // call returns false and leaves the failure empty.
        QCOMPARE(MASShortcut::attemptRecoveryFromError(error, 1, &failure), settingsProgram);
        // The program runs as a process of its own, so its file may appear some time after the
        // call has returned.
        if (settingsProgram)
            QTRY_VERIFY(QFile::exists(started));
        else
            QVERIFY(failure.description.isEmpty());
    }

    void recoveryThatFailsSaysWhy()
    {
        QTemporaryDir bin;
        writeScript(bin.filePath("gnome-control-center"), "exit 0\n");
        qputenv("PATH", bin.path().toUtf8());
        const MASShortcut shortcut(kKeyS, kCmd | kCtl);
        m_backend->heldElsewhere.insert({ kKeyS, shortcut.carbonFlags() });
        MASShortcutError error;
        // The program has to exist at this point, or the second option would not be offered and
        // index 1 would fail without a description.
        QVERIFY(shortcut.isTakenError(&error));
        // The program went away between the question and the answer.
        QFile::remove(bin.filePath("gnome-control-center"));
        MASShortcutError failure;
        QVERIFY(!MASShortcut::attemptRecoveryFromError(error, 1, &failure));
        QCOMPARE(failure.description, QString("No keyboard settings program was found."));
    }

    void ownHotkeysAreNotProbed()
    {
        const MASShortcut stop(kKeyS, kCmd | kCtl);
        const QString monitor = MASShortcut::addGlobalHotkeyMonitorWithShortcut(stop, {});
        // A combination this program holds itself is answered from its own registrations; the
        // probe count of 0 shows that the desktop was not asked.
        QVERIFY(!stop.isTakenError());
        QCOMPARE(m_backend->probes, 0);
        QVERIFY(!MASShortcut(kKeyR, kCmd | kCtl).isTakenError());
        QCOMPARE(m_backend->probes, 1);
        MASShortcut::removeGlobalHotkeyMonitor(monitor);
    }

    void takenByTheProgramsCommands_data()
    {
        QTest::addColumn<QKeySequence>("command");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<bool>("taken");
        QTest::newRow("same combination") << QKeySequence("Ctrl+Shift+S") << kKeyS << (kCmd | kShift) << true;
        QTest::newRow("without shift") << QKeySequence("Ctrl+S") << kKeyS << (kCmd | kShift) << false;
        QTest::newRow("function key") << QKeySequence("F5") << 96 << 0u << true;
        QTest::newRow("other key") << QKeySequence("Ctrl+R") << kKeyS << kCmd << false;
    }
    void takenByTheProgramsCommands()
    {
        QFETCH(QKeySequence, command);
        QFETCH(int, keyCode);
        QFETCH(uint, flags);
        QFETCH(bool, taken);
        // Owns the action below, so the command disappears at the end of the row and the next row
        // does not meet it.
        QWidget window;
        auto* action = new QAction(QStringLiteral("&Save As"), &window);
        action->setShortcut(command);
        window.addAction(action);
        MASShortcutError error;
        // Nothing is held elsewhere in the fake, so an answer of "taken" can come from the action
        // alone.
        QCOMPARE(MASShortcut(keyCode, flags).isTakenError(&error), taken);
        // The ampersand that marks the mnemonic in "&Save As" does not show up in the message.
        if (taken)
            QCOMPARE(error.description,
                QString::fromUtf8("This shortcut cannot be used because it is already used by the menu item "
                                  "\u2018Save As\u2019."));
    }

    void storedShortcutsFollowTheStore()
    {
        ShortcutStore* store = ShortcutStore::instance();
        const MASShortcut stop(kKeyS, kCmd | kCtl);
        const MASShortcut other(kKeyR, kCmd | kOpt);
        store->setShortcut("keysStop", stop);
        QVERIFY(QFile::exists(ShortcutStore::filePath()));
        QVERIFY(ShortcutStore::filePath().startsWith(m_home.path()));

        int presses = 0;
        MASShortcut::registerGlobalShortcutWithUserDefaultsKey("keysStop", [&presses] { ++presses; });
        QCOMPARE(MASShortcut::registeredUserDefaultsHotKeys().count("keysStop"), size_t(1));
        m_backend->press(kKeyS, stop.carbonFlags());
        QCOMPARE(presses, 1);

        // The change takes effect once events run, and the old combination is free at once then.
        store->setShortcut("keysStop", other);
        // The store answers with the new value at once, while the grab still waits for the event
        // loop.
        QCOMPARE(store->shortcut("keysStop"), std::optional<MASShortcut>(other));
        QCoreApplication::processEvents();
        m_backend->press(kKeyS, stop.carbonFlags());
        m_backend->press(kKeyR, other.carbonFlags());
        // The old combination reached nothing and the new one reached the handler, so the count
        // goes from 1 to 2.
        QCOMPARE(presses, 2);
        QCOMPARE(m_backend->grabs.size(), 1);

        // Clearing the stored shortcut has to release the grab without a call to unregister.
        store->setShortcut("keysStop", std::nullopt);
        QCOMPARE(store->shortcut("keysStop"), std::nullopt);
        QCoreApplication::processEvents();
        QVERIFY(m_backend->grabs.isEmpty());

        store->setShortcut("keysStop", stop);
        QCoreApplication::processEvents();
        MASShortcut::unregisterGlobalShortcutWithUserDefaultsKey("keysStop");
        QVERIFY(m_backend->grabs.isEmpty());
        QVERIFY(MASShortcut::registeredUserDefaultsHotKeys().empty());
    }

    // The reminder and the preferences window both hold the hotkeys: one grab, kept until the
    // last holder lets go, whichever lets go first; presses go to the latest holder's handler.
    void holdersOfAKeyShareOneGrab()
    {
        const MASShortcut stop(kKeyS, kCmd | kCtl);
        ShortcutStore::instance()->setShortcut("keysStop", stop);
        QStringList pressedFor;
        // The two numbers are never read. Their addresses serve as the identity of the holders.
        const int reminder = 0;
        const int preferences = 0;
        const auto hold = [&pressedFor](const void* holder, const QString& name) {
            // The name is captured by value, because the parameter is gone by the time a key is
            // pressed.
            MASShortcut::registerGlobalShortcutWithUserDefaultsKey(
                "keysStop", [&pressedFor, name] { pressedFor << name; }, holder);
        };
        const auto press = [this, &stop] { m_backend->press(kKeyS, stop.carbonFlags()); };

        hold(&reminder, "reminder");
        hold(&preferences, "preferences");
        // A second registration by one holder is no second hold.
        hold(&preferences, "preferences");
        QCOMPARE(m_backend->grabs.size(), 1);
        // Three registrations by two holders count as two.
        QCOMPARE(MASShortcut::registeredUserDefaultsHotKeys().at("keysStop")->holderCount(), 2);
        press();

        MASShortcut::unregisterGlobalShortcutWithUserDefaultsKey("keysStop", &preferences);
        QCOMPARE(m_backend->grabs.size(), 1);
        press();
        // Holding again after letting go makes this holder the latest one, so the third press goes
        // to it and not to the reminder.
        hold(&preferences, "preferences");
        MASShortcut::unregisterGlobalShortcutWithUserDefaultsKey("keysStop", &reminder);
        QCOMPARE(m_backend->grabs.size(), 1);
        press();
        // The first press came while both held and preferences was the later, the second while the
        // reminder held alone, the third after preferences had come back.
        QCOMPARE(pressedFor, QStringList({ "preferences", "reminder", "preferences" }));

        // A holder that holds nothing lets go of nothing.
        MASShortcut::unregisterGlobalShortcutWithUserDefaultsKey("keysStop", &reminder);
        QCOMPARE(m_backend->grabs.size(), 1);
        MASShortcut::unregisterGlobalShortcutWithUserDefaultsKey("keysStop", &preferences);
        QVERIFY(m_backend->grabs.isEmpty());
        QVERIFY(MASShortcut::registeredUserDefaultsHotKeys().empty());
    }

    void twoKeysWithOneShortcut()
    {
        const MASShortcut stop(kKeyS, kCmd | kCtl);
        ShortcutStore::instance()->setShortcut("keysStop", stop);
        ShortcutStore::instance()->setShortcut("keysPause", stop);
        MASShortcut::registerGlobalShortcutWithUserDefaultsKey("keysStop", {});
        MASShortcut::registerGlobalShortcutWithUserDefaultsKey("keysPause", {});
        QVERIFY(!MASShortcut::registeredUserDefaultsHotKeys().at("keysStop")->monitor().isEmpty());
        // The refused key stays registered with an empty monitor, so it can still get its grab
        // later.
        QVERIFY(MASShortcut::registeredUserDefaultsHotKeys().at("keysPause")->monitor().isEmpty());
        // Once the first lets go, the next change finds the combination free.
        ShortcutStore::instance()->setShortcut("keysStop", MASShortcut(kKeyR, kCmd | kCtl));
        QCoreApplication::processEvents();
        QVERIFY(!MASShortcut::registeredUserDefaultsHotKeys().at("keysPause")->monitor().isEmpty());
        // keysStop now has R and keysPause has S; cleanup() lets go of both.
        QCOMPARE(m_backend->grabs.size(), 2);
    }

    void withoutADesktopNothingIsGrabbed()
    {
        // The fake goes away here, so m_backend must not be used until init() has set a new one.
        HotKeyBackend::setInstance(nullptr);
        // Offscreen there is no X display: the platform's service refuses every combination.
        QVERIFY(MASShortcut::addGlobalHotkeyMonitorWithShortcut(MASShortcut(kKeyS, kCmd | kCtl), {}).isEmpty());
        // A refusal for want of a display is not reported as "taken": nobody else holds the
        // combination.
        QVERIFY(!MASShortcut(kKeyS, kCmd | kCtl).isTakenError());
        // cleanup() reads m_backend after this test and needs a live fake there.
        init();
    }
};

// Builds the QApplication that the widget and event tests need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMASShortcut)
#include "tst_masshortcut.moc"
