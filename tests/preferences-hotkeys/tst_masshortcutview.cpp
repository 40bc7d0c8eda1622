/*
 * Drives a shortcut field with mouse and key events inside a small dialog and checks what it
 * shows, what it stores and which widget holds the keyboard. init() gives each test a new window,
 * view and fake backend and removes the store file; cleanup() destroys the window and then checks
 * that no keyboard grab is left. Keys are sent to the window's handle rather than to the view, so
 * the dialog's own shortcuts and the grab take part in their routing. The last tests bind the view
 * to a key of ShortcutStore and follow a combination from the field into the store and on to a
 * grab in the backend.
 */
#include "preferences/HotKeyBackend.h"
#include "preferences/MASShortcut.h"
#include "preferences/MASShortcutView.h"
#include "preferences/ShortcutStore.h"
#include "support/FakeHotKeyBackend.h"

#include "RyModalAnswerer.h"
#include "RySettings.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Typing Qt's Ctrl together with Meta must give exactly these flags, and the field shows them as
// "Ctrl+Super+".
constexpr uint kCmdCtl = MASShortcut::Command | MASShortcut::Control;
// Key codes are in MASShortcut's own numbering, not Qt::Key values: 15 is shown as R and 17 as T.
constexpr int kKeyR = 15;
constexpr int kKeyT = 17;
// The store key used by the tests that bind the field. cleanup() unregisters it after each test,
// whether or not the test registered it.
const QString kKeysStop = QStringLiteral("keysStop");

// A preferences window in small: it notes the keys that reach it and has a command on Ctrl+Q.
class KeyWindow : public QDialog {
public:
    KeyWindow()
    {
        auto* quit = new QAction(this);
        // A press that matches this shortcut triggers the action and is not delivered as a key
        // press. Ctrl+Q therefore raises quitCommands and leaves keysReached empty, while Ctrl+W,
        // which has no action, arrives in keyPressEvent().
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        connect(quit, &QAction::triggered, this, [this] { ++quitCommands; });
        addAction(quit);
    }

    // Holds the key without its modifiers, so Ctrl+W is noted as Qt::Key_W.
    QList<int> keysReached;
    int quitCommands = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keysReached.append(event->key());
        // QDialog closes on Escape here. Passing the event on keeps that behaviour, so an Escape
        // the field let through would hide the window and fail the visibility check in typing().
        QDialog::keyPressEvent(event);
    }
};

void writeScript(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // Without the execute bit the file would not count as a program on PATH. A failed check in
    // this helper marks the test as failed but returns from the helper alone, so the caller goes
    // on.
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}
} // namespace

// Qt Test calls init() and cleanup() around each data row, not just around each test function, so
// rows do not share a window or a view.
class TstMASShortcutView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void modifiersShownBeforeKey();
    void clicks_data();
    void clicks();
    void hoveringTheButtonWhileRecording_data();
    void hoveringTheButtonWhileRecording();
    void toolTips_data();
    void toolTips();
    void recordingEndsAndReleasesTheKeyboard_data();
    void recordingEndsAndReleasesTheKeyboard();
    void takenCombinationAsksAndRecordingGoesOn_data();
    void takenCombinationAsksAndRecordingGoesOn();

    void typedShortcutIsStoredAndGrabbed();
    void clearedShortcutLeavesNoGrab();
    void storeChangesShowInTheField();
    void unbindingNeverWritesTheStore();

private:
    // Types keys (a key with its modifiers) into the window, as the desktop delivers them.
    void type(int keys);
    void startRecording();

    // Not owned: init() hands the object over to HotKeyBackend and keeps this pointer to script it
    // and read its grabs. The next init() replaces both.
    FakeHotKeyBackend* m_backend = nullptr;
    QTemporaryDir m_home;
    QByteArray m_path;
    std::unique_ptr<KeyWindow> m_window;
    // The window owns the view, but some tests delete it themselves. QPointer turns null in either
    // case, so no stale pointer remains.
    QPointer<MASShortcutView> m_view;
};

void TstMASShortcutView::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_home.isValid());
    // Must come before anything reads or writes a setting, so that the tests work on a file in the
    // temporary directory.
    RySettings::setStorePath(m_home.filePath(QStringLiteral("settings.ini")));
    m_path = qgetenv("PATH");
}

void TstMASShortcutView::init()
{
    auto backend = std::make_unique<FakeHotKeyBackend>();
    // Taken before the move below, after which the local unique_ptr is empty.
    m_backend = backend.get();
    HotKeyBackend::setInstance(std::move(backend));
    // The file outlasts a single test, and several tests leave a value under keysStop in it.
    QFile::remove(ShortcutStore::filePath());
    m_window = std::make_unique<KeyWindow>();
    m_view = new MASShortcutView(m_window.get());
    (new QVBoxLayout(m_window.get()))->addWidget(m_view);
    m_window->show();
    // Key events are later sent to the window's handle, so the window has to be on screen first.
    // If this check fails, Qt Test skips the test function.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TstMASShortcutView::cleanup()
{
    // Goes first because several tests end with the field still recording. Destroying it must give
    // the keyboard back, which the last line of this method checks.
    m_window.reset();
    // The action registered by typedShortcutIsStoredAndGrabbed() refers to a local variable of
    // that test, so the registration must not outlive it. The same holds for the answerer removed
    // next.
    MASShortcut::unregisterGlobalShortcutWithUserDefaultsKey(kKeysStop);
    RyModalAnswerer::clearAnswerer();
    qputenv("PATH", m_path);
    QVERIFY(!QWidget::keyboardGrabber());
}

void TstMASShortcutView::type(int keys)
{
    // Splits Qt's combined value into key and modifiers: Qt::CTRL | Qt::Key_W is 0x04000057, which
    // gives key 0x57 (W) and the Ctrl modifier.
    QTest::keyClick(m_window->windowHandle(), Qt::Key(keys & ~Qt::KeyboardModifierMask),
        Qt::KeyboardModifiers(keys & Qt::KeyboardModifierMask));
}

void TstMASShortcutView::startRecording()
{
    // Ten pixels from the left edge is the field proper; the button lies at the right end. The
    // click must both start recording and grab the keyboard, since the tests that follow rely on
    // the two together.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(10, m_view->height() / 2));
    QVERIFY(m_view->isRecording());
    QCOMPARE(QWidget::keyboardGrabber(), m_view.data());
}

void TstMASShortcutView::typing_data()
{
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("shown"); // the field afterwards; the old shortcut is Ctrl+Super+T
    QTest::addColumn<QList<int>>("keysReached"); // by the window

    const QList<int> none;
    QTest::newRow("Ctrl+Super+R") << int(Qt::CTRL | Qt::META | Qt::Key_R) << false << "Ctrl+Super+R" << none;
    // A function key is valid without a modifier. R is refused alone and also with Shift, and a
    // refused key leaves the field recording.
    QTest::newRow("F5 alone") << int(Qt::Key_F5) << false << "F5" << none;
    QTest::newRow("R alone beeps") << int(Qt::Key_R) << true << "Type New Shortcut" << none;
    QTest::newRow("Shift+R beeps") << int(Qt::SHIFT | Qt::Key_R) << true << "Type New Shortcut" << none;
    QTest::newRow("Tab stays") << int(Qt::Key_Tab) << true << "Type New Shortcut" << none;
    // Escape ends the recording and keeps the old shortcut, whereas Delete and Backspace end it
    // and clear the shortcut.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << "Ctrl+Super+T" << none;
    QTest::newRow("Return") << int(Qt::Key_Return) << true << "Type New Shortcut" << none;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << false << "No Shortcut" << none;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << false << "No Shortcut" << none;
    QTest::newRow("Ctrl+W") << int(Qt::CTRL | Qt::Key_W) << false << "Ctrl+Super+T" << QList<int> { Qt::Key_W };
    QTest::newRow("Ctrl+Q") << int(Qt::CTRL | Qt::Key_Q) << false << "Ctrl+Super+T" << none;
}

// Keys typed while recording: a valid one is the new shortcut; Escape and Return never close the
// window; Ctrl+W and Ctrl+Q end the recording and reach the window.
void TstMASShortcutView::typing()
{
    QFETCH(int, keys);
    QFETCH(bool, recording);
    QFETCH(QString, shown);
    QFETCH(QList<int>, keysReached);
    // With an old shortcut set, the three outcomes read differently: kept is "Ctrl+Super+T",
    // cleared is "No Shortcut", and still recording is "Type New Shortcut".
    m_view->setShortcutValue(MASShortcut(kKeyT, kCmdCtl));
    startRecording();

    type(keys);
    QCOMPARE(m_view->isRecording(), recording);
    QCOMPARE(m_view->shortcutTitle(), shown);
    QCOMPARE(m_window->keysReached, keysReached);
    QCOMPARE(m_window->quitCommands, keys == int(Qt::CTRL | Qt::Key_Q) ? 1 : 0);
    QVERIFY(m_window->isVisible());
    // The grab has to match the recording state in both directions: kept after a refused key,
    // released as soon as the recording ends.
    QCOMPARE(QWidget::keyboardGrabber(), recording ? m_view.data() : nullptr);
}

// X reports the modifiers held before an event, so the press of a modifier does not carry it and
// its release still does.
void TstMASShortcutView::modifiersShownBeforeKey()
{
    startRecording();
    struct Step {
        QEvent::Type type;
        Qt::Key key;
        Qt::KeyboardModifiers heldBefore;
        const char* shown;
    };
    // The field must correct the reported state by the key of the event itself. In the second step
    // Ctrl is held and Meta goes down, giving "Ctrl+Super+"; in the third both are reported and
    // Meta goes up, leaving "Ctrl+".
    const Step steps[] = {
        { QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, "Ctrl+" },
        { QEvent::KeyPress, Qt::Key_Meta, Qt::ControlModifier, "Ctrl+Super+" },
        { QEvent::KeyRelease, Qt::Key_Meta, Qt::ControlModifier | Qt::MetaModifier, "Ctrl+" },
        { QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, "Type Shortcut" },
    };
    for (const Step& step : steps) {
        // QTest's own key delivery, which leaves the modifiers as given.
        qt_handleKeyEvent(m_window->windowHandle(), step.type, step.key, step.heldBefore);
        QCOMPARE(m_view->shortcutTitle(), QString(step.shown));
    }
    QVERIFY(m_view->isRecording());
    // Modifiers pressed and released without another key make no shortcut and do not end the
    // recording.
    QVERIFY(!m_view->shortcutValue());
}

void TstMASShortcutView::clicks_data()
{
    QTest::addColumn<bool>("hasShortcut");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("onButton");
    QTest::addColumn<bool>("recordingAfter");
    QTest::addColumn<bool>("hasShortcutAfter");
    QTest::newRow("idle, field") << true << false << false << true << true;
    QTest::newRow("idle, button deletes") << true << false << true << false << false;
    // With nothing to delete, a click at the button's place starts a recording like a click on the
    // field.
    QTest::newRow("idle without shortcut, button") << false << false << true << true << false;
    QTest::newRow("recording, button cancels") << true << true << true << false << true;
    QTest::newRow("recording, field") << true << true << false << true << true;
}

void TstMASShortcutView::clicks()
{
    QFETCH(bool, hasShortcut);
    QFETCH(bool, recording);
    QFETCH(bool, onButton);
    QFETCH(bool, recordingAfter);
    QFETCH(bool, hasShortcutAfter);
    if (hasShortcut)
        m_view->setShortcutValue(MASShortcut(kKeyT, kCmdCtl));
    // Sets the starting state directly, so the single click below is the one action under test.
    m_view->setRecording(recording);

    const QPoint at(onButton ? m_view->width() - 10 : 10, m_view->height() / 2);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(m_view->isRecording(), recordingAfter);
    QCOMPARE(bool(m_view->shortcutValue()), hasShortcutAfter);
}

void TstMASShortcutView::hoveringTheButtonWhileRecording_data()
{
    QTest::addColumn<bool>("hasShortcut");
    QTest::addColumn<QString>("shown");
    QTest::newRow("old shortcut") << true << "Use Old Shortcut";
    QTest::newRow("none") << false << "Cancel";
}

void TstMASShortcutView::hoveringTheButtonWhileRecording()
{
    QFETCH(bool, hasShortcut);
    QFETCH(QString, shown);
    if (hasShortcut)
        m_view->setShortcutValue(MASShortcut(kKeyT, kCmdCtl));
    startRecording();
    QWindow* window = m_window->windowHandle();
    // The move is sent to the window, so the point is first mapped from the view's coordinates to
    // the window's.
    QTest::mouseMove(window, m_view->mapTo(m_window.get(), QPoint(m_view->width() - 10, 5)));
    QTRY_COMPARE(m_view->shortcutTitle(), shown);
    QTest::mouseMove(window, m_view->mapTo(m_window.get(), QPoint(10, 5)));
    // Leaving the button brings back the prompt, whose wording depends on whether there is an old
    // shortcut to replace.
    QTRY_COMPARE(m_view->shortcutTitle(), QString(hasShortcut ? "Type New Shortcut" : "Type Shortcut"));
}

void TstMASShortcutView::toolTips_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("onButton");
    QTest::addColumn<QString>("tip");
    QTest::newRow("field") << false << false << "Click to Type New Shortcut";
    QTest::newRow("button") << false << true << "Delete Shortcut";
    QTest::newRow("recording") << true << false << "";
}

void TstMASShortcutView::toolTips()
{
    QFETCH(bool, recording);
    QFETCH(bool, onButton);
    QFETCH(QString, tip);
    // hideText() hides a tip after a short delay. Without the wait, a tip left by the previous row
    // could be taken for this row's.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    m_view->setShortcutValue(MASShortcut(kKeyT, kCmdCtl));
    m_view->setRecording(recording);

    const QPoint at(onButton ? m_view->width() - 10 : 10, m_view->height() / 2);
    // Sent by hand in place of a real hover, which would depend on the tooltip delay.
    QHelpEvent help(QEvent::ToolTip, at, m_view->mapToGlobal(at));
    QApplication::sendEvent(m_view, &help);
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
}

void TstMASShortcutView::recordingEndsAndReleasesTheKeyboard_data()
{
    QTest::addColumn<QString>("how");
    for (const char* how :
        { "another field starts", "hidden", "disabled", "window deactivated", "destroyed", "setCellDisenabled" })
        QTest::newRow(how) << how;
}

// Whatever ends a recording gives the keyboard back; only one field records at a time.
void TstMASShortcutView::recordingEndsAndReleasesTheKeyboard()
{
    QFETCH(QString, how);
    auto* other = new MASShortcutView(m_window.get());
    m_window->layout()->addWidget(other);
    QWidget elsewhere;
    // The window must be active beforehand, or showing the other window would not deactivate it.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    startRecording();

    if (how == "another field starts") {
        QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
        QVERIFY(other->isRecording());
        QCOMPARE(QWidget::keyboardGrabber(), other);
        // The second field now holds the keyboard and has to let go, because the checks at the end
        // expect no grabber at all.
        other->setRecording(false);
    } else if (how == "hidden") {
        m_view->hide();
    } else if (how == "disabled") {
        m_view->setEnabled(false);
        // A disabled field must also refuse a new recording, not just end the running one.
        m_view->setRecording(true);
    } else if (how == "window deactivated") {
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    } else if (how == "destroyed") {
        delete m_view;
        QVERIFY(!QWidget::keyboardGrabber());
        // m_view is null after the delete, so the checks on the view below cannot run for this
        // row.
        return;
    } else {
        m_view->setCellDisenabled();
    }
    QVERIFY(!m_view->isRecording());
    QVERIFY(!QWidget::keyboardGrabber());
}

void TstMASShortcutView::takenCombinationAsksAndRecordingGoesOn_data()
{
    QTest::addColumn<bool>("settingsProgram");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("failureShown");
    const QStringList both { "OK", "Change in System Preferences" };
    QTest::newRow("OK") << true << int(QDialogButtonBox::Ok) << both << "";
    // Here the program exists when the box is built, so both buttons are offered. The answerer
    // then deletes it before replying, so starting it fails and a second box reports that.
    QTest::newRow("change, program gone meanwhile")
        << true << int(QDialogButtonBox::Open) << both << "No keyboard settings program was found.";
    QTest::newRow("no settings program") << false << int(QDialogButtonBox::Ok) << QStringList { "OK" } << "";
}

// A combination another program holds is explained with its way out; the field keeps recording,
// and holds the keyboard again, once the box is answered.
void TstMASShortcutView::takenCombinationAsksAndRecordingGoesOn()
{
    QFETCH(bool, settingsProgram);
    QFETCH(int, answer);
    QFETCH(QStringList, buttons);
    QFETCH(QString, failureShown);
    QTemporaryDir bin;
    const QString program = bin.filePath(QStringLiteral("xfce4-keyboard-settings"));
    if (settingsProgram)
        writeScript(program);
    // PATH holds this one directory, so programs installed on the machine cannot change which
    // buttons are offered.
    qputenv("PATH", bin.path().toUtf8());
    m_backend->heldElsewhere.insert({ kKeyT, MASShortcut(kKeyT, kCmdCtl).carbonFlags() });
    // The old shortcut differs from the one typed, so the check at the end shows that the refused
    // Ctrl+Super+T did not replace it.
    m_view->setShortcutValue(MASShortcut(kKeyR, kCmdCtl));
    startRecording();

    QList<RyModalRequest> asked;
    bool keyboardHeldMeanwhile = true;
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        asked.append(request);
        // Sampled while the box is being answered: a field that still held the keyboard would take
        // the keys meant for the box.
        keyboardHeldMeanwhile = QWidget::keyboardGrabber() != nullptr;
        QFile::remove(program);
        // The first box gets the row's answer; a following one, the failure message, gets 0.
        return std::optional<RyModalAnswer>(RyModalAnswer { asked.size() == 1 ? answer : 0, {}, {} });
    });
    QTest::keyPress(m_window->windowHandle(), Qt::Key_Control, Qt::NoModifier);
    QTest::keyPress(m_window->windowHandle(), Qt::Key_Meta, Qt::ControlModifier);
    QCOMPARE(m_view->shortcutTitle(), QString("Ctrl+Super+"));
    QTest::keyPress(m_window->windowHandle(), Qt::Key_T, Qt::ControlModifier | Qt::MetaModifier);

    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().kind, RyModalRequest::MessageBox);
    QVERIFY2(asked.first().text.startsWith("This combination (Ctrl+Super+T) cannot be used because it is already used "
                                           "by a system-wide keyboard shortcut."),
        qPrintable(asked.first().text));
    QCOMPARE(asked.first().buttonTexts.values(), buttons);
    QVERIFY(!keyboardHeldMeanwhile);
    QCOMPARE(asked.size() > 1 ? asked.last().text : QString(), failureShown);

    QVERIFY(m_view->isRecording());
    QCOMPARE(QWidget::keyboardGrabber(), m_view.data());
    QCOMPARE(m_view->shortcutTitle(), QString("Type New Shortcut"));
    QCOMPARE(m_view->shortcutValue(), std::optional<MASShortcut>(MASShortcut(kKeyR, kCmdCtl)));
    // Trying the combination must leave no grab behind, whatever the answer was.
    QVERIFY(m_backend->grabs.isEmpty());
}

void TstMASShortcutView::typedShortcutIsStoredAndGrabbed()
{
    int presses = 0;
    m_view->setAssociatedUserDefaultsKey(kKeysStop);
    MASShortcut::registerGlobalShortcutWithUserDefaultsKey(kKeysStop, [&presses] { ++presses; });
    QCOMPARE(m_view->associatedUserDefaultsKey(), kKeysStop);
    startRecording();

    type(Qt::CTRL | Qt::META | Qt::Key_T);
    const MASShortcut typed(kKeyT, kCmdCtl);
    QCOMPARE(ShortcutStore::instance()->shortcut(kKeysStop), std::optional<MASShortcut>(typed));
    // The grab is checked after pending events have run; the store, by contrast, already holds the
    // value when the key has been typed.
    QCoreApplication::processEvents();
    const QList<FakeHotKeyBackend::Combination> grabbed { { kKeyT, typed.carbonFlags() } };
    QCOMPARE(m_backend->grabs.values(), grabbed);
    m_backend->press(kKeyT, typed.carbonFlags());
    QCOMPARE(presses, 1);
}

void TstMASShortcutView::clearedShortcutLeavesNoGrab()
{
    ShortcutStore::instance()->setShortcut(kKeysStop, MASShortcut(kKeyT, kCmdCtl));
    m_view->setAssociatedUserDefaultsKey(kKeysStop);
    MASShortcut::registerGlobalShortcutWithUserDefaultsKey(kKeysStop, {});
    // Registering a key that already has a stored shortcut grabs it at once, without the event
    // loop.
    QCOMPARE(m_backend->grabs.size(), 1);

    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(m_view->width() - 10, m_view->height() / 2));
    QVERIFY(!ShortcutStore::instance()->shortcut(kKeysStop));
    QCoreApplication::processEvents();
    QVERIFY(m_backend->grabs.isEmpty());
}

void TstMASShortcutView::storeChangesShowInTheField()
{
    m_view->setAssociatedUserDefaultsKey(kKeysStop);
    QCOMPARE(m_view->shortcutTitle(), QString("No Shortcut"));
    ShortcutStore::instance()->setShortcut(kKeysStop, MASShortcut(kKeyR, kCmdCtl));
    QCOMPARE(m_view->shortcutTitle(), QString("Ctrl+Super+R"));
    // A change under another key must not reach this field.
    ShortcutStore::instance()->setShortcut(QStringLiteral("keysPause"), MASShortcut(kKeyT, kCmdCtl));
    QCOMPARE(m_view->shortcutTitle(), QString("Ctrl+Super+R"));
}

// A field bound anew, or destroyed, shows again what it had before binding; the store keeps its value.
void TstMASShortcutView::unbindingNeverWritesTheStore()
{
    const MASShortcut stored(kKeyR, kCmdCtl);
    ShortcutStore::instance()->setShortcut(kKeysStop, stored);
    // The field's own value, set before binding. While bound it shows the store's R; an empty key
    // unbinds it and brings T back.
    m_view->setShortcutValue(MASShortcut(kKeyT, kCmdCtl));
    m_view->setAssociatedUserDefaultsKey(kKeysStop);
    QCOMPARE(m_view->shortcutValue(), std::optional<MASShortcut>(stored));

    m_view->setAssociatedUserDefaultsKey(QString());
    QCOMPARE(m_view->shortcutTitle(), QString("Ctrl+Super+T"));
    QCOMPARE(ShortcutStore::instance()->shortcut(kKeysStop), std::optional<MASShortcut>(stored));
    QVERIFY(m_view->associatedUserDefaultsKey().isEmpty());

    m_view->setAssociatedUserDefaultsKey(kKeysStop);
    // Destroying a field that is still bound must not write T, or an empty value, over the stored
    // R.
    delete m_view;
    QCOMPARE(ShortcutStore::instance()->shortcut(kKeysStop), std::optional<MASShortcut>(stored));
}

QTEST_MAIN(TstMASShortcutView)
#include "tst_masshortcutview.moc"
