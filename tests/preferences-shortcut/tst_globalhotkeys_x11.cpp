#include "foundation/KeyboardLayout.h"
#include "foundation/XcbUtils.h"
#include "preferences/MASShortcut.h"
#include "support/Xdotool.h"

#include <QApplication>
#include <QtTest>

#include <xcb/xcb.h>

namespace {
constexpr uint kCmd = MASShortcut::Command;
constexpr uint kCtl = MASShortcut::Control;
constexpr int kKeyS = 1;
constexpr int kKeyF4 = 118;

// Whether another client can grab Ctrl+Super+S (X keycode 39) on the root window; releases it again.
bool anotherClientCanGrabCtrlSuperS()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4;
    const XcbReplyPtr<xcb_generic_error_t> error(xcb_request_check(connection,
        xcb_grab_key_checked(connection, 1, root, modifiers, 39, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    xcb_disconnect(connection);
    return !error;
}
} // namespace

class TestGlobalHotkeysX11 : public QObject {
    Q_OBJECT

private slots:
    void aPressAnywhereRunsTheHandler()
    {
        int presses = 0;
        const QString monitor = MASShortcut::addGlobalHotkeyMonitorWithShortcut(
            MASShortcut(kKeyS, kCmd | kCtl), [&presses] { ++presses; });
        QVERIFY(!monitor.isEmpty());
        QVERIFY(!anotherClientCanGrabCtrlSuperS());

        QVERIFY(xdotool({ "key", "ctrl+super+s" }));
        QTRY_COMPARE(presses, 1);
        // Num Lock adds a modifier to the press, which must not hide it.
        QVERIFY(xdotool({ "key", "Num_Lock", "key", "ctrl+super+s", "key", "Num_Lock" }));
        QTRY_COMPARE(presses, 2);
        QVERIFY(xdotool({ "key", "ctrl+shift+s", "key", "ctrl+s" }));
        QTest::qWait(300);
        QCOMPARE(presses, 2);

        MASShortcut::removeGlobalHotkeyMonitor(monitor);
        QVERIFY(anotherClientCanGrabCtrlSuperS());
    }

    void aCombinationTheWindowManagerHoldsIsRefused()
    {
        const MASShortcut altF4(kKeyF4, MASShortcut::Option);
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
