/*
 * Exercises global hotkeys against a live X server by sending key presses through xdotool and
 * watching what reaches the program. Some tests go through the preferences frame, whose presses
 * arrive as the hotKeyPressed signal, while others register a shortcut directly and count handler
 * calls. A second X connection checks whether Ctrl+Super+S is held, since the server refuses a
 * grab that another client already has. The run needs a window manager that holds Alt+F4.
 */
#include "foundation/KeyboardLayout.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/XcbUtils.h"
#include "preferences/FrameMASShotcut.h"
#include "preferences/MASShortcut.h"
#include "preferences/MASShortcutView.h"
#include "preferences/NsViewWidget.h"
#include "support/Xdotool.h"

#include "RyModalAnswerer.h"
#include "RySettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

namespace {
// Command is the Super key here and Control is Ctrl, so kCmd | kCtl with kKeyS reads as
// Ctrl+Super+S.
constexpr uint kCmd = MASShortcut::Command;
constexpr uint kCtl = MASShortcut::Control;
// These are MASShortcut's own key codes, not X keycodes: the S key is 1 here but 39 in the grab
// probe and in KeyboardLayout::keyText.
constexpr int kKeyS = 1;
constexpr int kKeyF4 = 118;

// Whether another client can grab Ctrl+Super+S (X keycode 39) on the root window; releases it again.
bool anotherClientCanGrabCtrlSuperS()
{
    // The probe opens its own connection because a repeated grab by the same client would succeed
    // and prove nothing.
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4;
    // The checked request waits for the server's verdict: null means the grab succeeded, an error
    // means it was refused.
    const XcbReplyPtr<xcb_generic_error_t> error(xcb_request_check(connection,
        xcb_grab_key_checked(connection, 1, root, modifiers, 39, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    // Closing the connection makes the server drop the probe's grab, so a successful probe does
    // not block later ones.
    xcb_disconnect(connection);
    return !error;
}
} // namespace

// Qt Test runs the slots in order in one process, so they share the settings file and the X
// server's grabs. A test must let go of Ctrl+Super+S before the next one starts.
class TestGlobalHotkeysX11 : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    // Runs before the tests, so the frames they build use a settings file in the temporary
    // directory.
    void initTestCase() { RySettings::setStorePath(m_home.filePath(QStringLiteral("settings.ini"))); }

    void theHotkeyFrameAnnouncesPresses()
    {
        QSignalSpy pressed(SignalsTransfer::instance(), &SignalsTransfer::hotKeyPressed);
        // A first start stores the defaults, which are grabbed once events run.
        auto frame = std::make_unique<FrameMASShotcut>();
        QTRY_VERIFY(!anotherClientCanGrabCtrlSuperS());

        QVERIFY(xdotool({ "key", "ctrl+super+s" }));
        QTRY_COMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0).at(0).toInt(), int(HotKey_StartStop));
        QVERIFY(xdotool({ "key", "Num_Lock", "key", "ctrl+super+s", "key", "Num_Lock" }));
        QTRY_COMPARE(pressed.count(), 2);
        // Ctrl+Shift+S must stay silent. Sending Ctrl+Super+K after it gives the test something to
        // wait for: the count goes from 2 to 3, and entry 2 must be HotKey_Float.
        QVERIFY(xdotool({ "key", "ctrl+shift+s", "key", "ctrl+super+k" }));
        QTRY_COMPARE(pressed.count(), 3);
        QCOMPARE(pressed.at(2).at(0).toInt(), int(HotKey_Float));

        // The probe below does not retry, so the grab must be gone once the destructor returns.
        frame.reset();
        QVERIFY(anotherClientCanGrabCtrlSuperS());
    }

    // The preferences window's frame goes while the reminder's stays: the keys stay grabbed.
    void aHotkeyStaysGrabbedWhileAnotherFrameHoldsIt()
    {
        QSignalSpy pressed(SignalsTransfer::instance(), &SignalsTransfer::hotKeyPressed);
        {
            auto reminder = std::make_unique<FrameMASShotcut>();
            auto preferences = std::make_unique<FrameMASShotcut>();
            QTRY_VERIFY(!anotherClientCanGrabCtrlSuperS());
            preferences.reset();
            // Lets any queued work from the destroyed frame run first, so a late release would be
            // caught by the next probe.
            QCoreApplication::processEvents();
            QVERIFY(!anotherClientCanGrabCtrlSuperS());
            QVERIFY(xdotool({ "key", "ctrl+super+s" }));
            QTRY_COMPARE(pressed.count(), 1);
        }
        QVERIFY(anotherClientCanGrabCtrlSuperS());
    }

    void aHeldCombinationTypedIntoAFieldIsExplained()
    {
        QList<RyModalRequest> asked;
        // Records each modal request and answers it with Ok, so the test can inspect the message
        // without a user.
        RyModalAnswerer::setAnswerer([&asked](const RyModalRequest& request) {
            asked << request;
            return std::optional<RyModalAnswer>(RyModalAnswer { QDialogButtonBox::Ok, {}, {} });
        });
        FrameMASShotcut frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* field = frame.findChild<NsViewWidget*>("viewSnapshot")->findChild<MASShortcutView*>();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, field->height() / 2));
        QVERIFY(field->isRecording());

        // The window manager holds Alt+F4, yet the recording field holds the keyboard and sees it.
        QVERIFY(xdotool({ "key", "alt+F4" }));
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).kind, RyModalRequest::MessageBox);
        QVERIFY(asked.at(0).text.contains("(Alt+F4) cannot be used because it is already used"));
        QVERIFY(field->isRecording());
        QVERIFY(frame.isVisible());

        QVERIFY(xdotool({ "key", "Escape" }));
        QTRY_VERIFY(!field->isRecording());
        // The refused Alt+F4 was not kept, and Escape ended recording without changing the field
        // to it.
        QCOMPARE(field->shortcutValue(), std::optional<MASShortcut>(MASShortcut(8, kCmd | kCtl)));
        RyModalAnswerer::clearAnswerer();
    }

    void aPressAnywhereRunsTheHandler()
    {
        int presses = 0;
        const QString monitor = MASShortcut::addGlobalHotkeyMonitorWithShortcut(
            MASShortcut(kKeyS, kCmd | kCtl), [&presses] { ++presses; });
        // Registration returns an identifier, and an empty one means refusal. Unlike the frame's
        // grabs, this one must be in place on return, so the probe does not retry.
        QVERIFY(!monitor.isEmpty());
        QVERIFY(!anotherClientCanGrabCtrlSuperS());

        QVERIFY(xdotool({ "key", "ctrl+super+s" }));
        QTRY_COMPARE(presses, 1);
        // Num Lock adds a modifier to the press, which must not hide it.
        QVERIFY(xdotool({ "key", "Num_Lock", "key", "ctrl+super+s", "key", "Num_Lock" }));
        QTRY_COMPARE(presses, 2);
        QVERIFY(xdotool({ "key", "ctrl+shift+s", "key", "ctrl+s" }));
        // No event marks a press that is rightly ignored, so a fixed wait gives a wrong call time
        // to arrive before the count is checked to be still 2.
        QTest::qWait(300);
        QCOMPARE(presses, 2);

        MASShortcut::removeGlobalHotkeyMonitor(monitor);
        QVERIFY(anotherClientCanGrabCtrlSuperS());
    }

    void aCombinationTheWindowManagerHoldsIsRefused()
    {
        const MASShortcut altF4(kKeyF4, MASShortcut::Option);
        // The refusal is reported only through the empty identifier, so the empty handler is never
        // needed.
        QVERIFY(MASShortcut::addGlobalHotkeyMonitorWithShortcut(altF4, {}).isEmpty());
        MASShortcutError error;
        QVERIFY(altF4.isTakenError(&error));
        QVERIFY(error.description.contains("(Alt+F4)"));
        // The probe and the refusal left nothing behind: a free combination is not taken.
        QVERIFY(!MASShortcut(kKeyS, kCmd | kCtl).isTakenError());
        QVERIFY(anotherClientCanGrabCtrlSuperS());
    }

    void theLayoutNamesTheKeys()
    {
        QVERIFY(KeyboardLayout::activeGroupIsLatin());
        QCOMPARE(KeyboardLayout::keyText(39), QString("s"));
        QCOMPARE(KeyboardLayout::keyText(37), QString());
        QCOMPARE(MASShortcut(kKeyS, kCmd | kCtl).description(), QString("Ctrl+Super+S"));
        QVERIFY(KeyboardLayout::lockLatinGroup());
    }
};

QTEST_MAIN(TestGlobalHotkeysX11)
#include "tst_globalhotkeys_x11.moc"
