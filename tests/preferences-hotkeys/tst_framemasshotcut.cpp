/*
 * Tests the hotkey rows of FrameMASShotcut and the reminder dialog that also carries them, with a
 * fake backend in place of real key grabs. Creating a frame fills missing shortcuts in
 * ShortcutStore with defaults and registers them; the grabs then appear in the backend, and a
 * press there comes out as SignalsTransfer::hotKeyPressed. Tests run pending events before
 * counting grabs. init() starts each test with a new backend and no store file, and cleanup()
 * requires that the test's widgets have taken their registrations and grabs with them.
 */
#include "foundation/SignalsTransfer.h"
#include "preferences/DlgHotKeyMessage.h"
#include "preferences/FrameMASShotcut.h"
#include "preferences/HotKeyBackend.h"
#include "preferences/MASShortcut.h"
#include "preferences/MASShortcutView.h"
#include "preferences/NsViewWidget.h"
#include "preferences/ShortcutStore.h"
#include "support/FakeHotKeyBackend.h"

#include "RySettings.h"
#include "SessionEnvironment.h"
#include "SettingsKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Shortcut titles show this pair as "Ctrl+Super".
constexpr uint kCmdCtl = MASShortcut::Command | MASShortcut::Control;
// Key codes here are neither Qt::Key values nor characters: 8 is titled C and 17 is titled T.
constexpr int kKeyC = 8;
constexpr int kKeyT = 17;

// Looks the recorder up by object name and returns the view inside it, or null if the frame has no
// such child. The names passed in must therefore match those of the frame's children.
MASShortcutView* field(const QWidget& frame, const char* name)
{
    auto* recorder = frame.findChild<NsViewWidget*>(QLatin1String(name));
    return recorder ? recorder->shortcutView() : nullptr;
}

// Returns the raw bytes, so two calls can show whether anything rewrote the store in between. A
// missing file reads as empty.
QByteArray storeFile()
{
    QFile file(ShortcutStore::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TstFrameMASShotcut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartGivesTheDefaults_data();
    void firstStartGivesTheDefaults();
    void restoreDefaults();
    void clearedHotkeyGetsItsDefaultAtTheNextFrame();
    void destroyedFrameLeavesTheStoreAndUnregisters();
    void skinGivesTheTextColour_data();
    void skinGivesTheTextColour();

    void reminderShowsFourRows();
    void reminderStoresItsChoice_data();
    void reminderStoresItsChoice();
    void waylandSaysWhereTheKeysWork_data();
    void waylandSaysWhereTheKeysWork();

private:
    // Not owned: HotKeyBackend holds the object, and init() points this at a new one for every
    // test.
    FakeHotKeyBackend* m_backend = nullptr;
    QTemporaryDir m_home;
};

void TstFrameMASShotcut::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_home.isValid());
    // Set before the first frame or dialog exists, so the settings they read and write stay in the
    // temporary directory.
    RySettings::setStorePath(m_home.filePath(QStringLiteral("settings.ini")));
}

void TstFrameMASShotcut::init()
{
    auto backend = std::make_unique<FakeHotKeyBackend>();
    // The pointer has to be taken before the move, which leaves the unique_ptr empty.
    m_backend = backend.get();
    HotKeyBackend::setInstance(std::move(backend));
    // Without a store file, the next frame behaves as on a first start and writes the defaults.
    QFile::remove(ShortcutStore::filePath());
}

void TstFrameMASShotcut::cleanup()
{
    // Every frame is gone: no hotkey may stay registered.
    QCOMPARE(MASShortcut::registeredUserDefaultsHotKeys().size(), size_t(0));
    // Registrations are gone as soon as the frame is destroyed, but the grabs are checked only
    // after pending events have run.
    QCoreApplication::processEvents();
    QVERIFY(m_backend->grabs.isEmpty());
}

void TstFrameMASShotcut::firstStartGivesTheDefaults_data()
{
    QTest::addColumn<QString>("recorder");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("keyCode");
    // The enum travels as int, to be compared with the int read from the signal's argument.
    QTest::addColumn<int>("hotKey");
    QTest::addColumn<QString>("shown");
    QTest::newRow("start/stop") << "viewStop"
                                << "keysStop" << 1 << int(HotKey_StartStop) << "Ctrl+Super+S";
    QTest::newRow("pause") << "viewPause"
                           << "keysPause" << 15 << int(HotKey_PauseResume) << "Ctrl+Super+R";
    QTest::newRow("screenshot") << "viewSnapshot"
                                << "keysSnapshot" << 8 << int(HotKey_Snapshot) << "Ctrl+Super+C";
    QTest::newRow("webcam") << "viewWebCam"
                            << "keysWebCam" << 13 << int(HotKey_WebCam) << "Ctrl+Super+W";
    QTest::newRow("floating panel") << "viewFloat"
                                    << "keysFloat" << 40 << int(HotKey_Float) << "Ctrl+Super+K";
}

// A fresh account: every field shows its default, the store holds it, and a press reaches the hub.
void TstFrameMASShotcut::firstStartGivesTheDefaults()
{
    QFETCH(QString, recorder);
    QFETCH(QString, key);
    QFETCH(int, keyCode);
    QFETCH(int, hotKey);
    QFETCH(QString, shown);
    FrameMASShotcut frame;
    QCOMPARE(field(frame, qPrintable(recorder))->shortcutTitle(), shown);
    const MASShortcut expected(keyCode, kCmdCtl);
    // Creating the frame is enough to write the default; nothing was saved explicitly.
    QCOMPARE(ShortcutStore::instance()->shortcut(key), std::optional<MASShortcut>(expected));
    QCoreApplication::processEvents();
    // One grab for each of the five rows, not just the one under test.
    QCOMPARE(m_backend->grabs.size(), 5);

    QSignalSpy pressed(SignalsTransfer::instance(), &SignalsTransfer::hotKeyPressed);
    // The fake gets the modifiers in Carbon form, converted from the same shortcut that the store
    // was compared with.
    m_backend->press(keyCode, expected.carbonFlags());
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.first().first().toInt(), hotKey);
}

void TstFrameMASShotcut::restoreDefaults()
{
    FrameMASShotcut frame;
    // A change made directly in the store reaches the visible field, as the title on the next
    // lines shows.
    ShortcutStore::instance()->setShortcut(QStringLiteral("keysSnapshot"), MASShortcut(kKeyT, kCmdCtl));
    MASShortcutView* snapshot = field(frame, "viewSnapshot");
    QCOMPARE(snapshot->shortcutTitle(), QString("Ctrl+Super+T"));

    // With false the call leaves a shortcut the user has chosen alone; with true it overwrites it,
    // taking Ctrl+Super+T back to Ctrl+Super+C in both the field and the store.
    frame.setDefaulKeyCode(false);
    QCOMPARE(snapshot->shortcutTitle(), QString("Ctrl+Super+T"));
    frame.setDefaulKeyCode(true);
    QCOMPARE(snapshot->shortcutTitle(), QString("Ctrl+Super+C"));
    QCOMPARE(ShortcutStore::instance()->shortcut(QStringLiteral("keysSnapshot")),
        std::optional<MASShortcut>(MASShortcut(kKeyC, kCmdCtl)));
}

void TstFrameMASShotcut::clearedHotkeyGetsItsDefaultAtTheNextFrame()
{
    {
        FrameMASShotcut preferences;
        MASShortcutView* snapshot = field(preferences, "viewSnapshot");
        // A click 10 pixels from the right edge hits the part of the field that clears the
        // shortcut.
        QTest::mouseClick(snapshot, Qt::LeftButton, Qt::NoModifier, QPoint(snapshot->width() - 10, 5));
        QVERIFY(!ShortcutStore::instance()->shortcut(QStringLiteral("keysSnapshot")));
    }
    // Checked again after the scope ends: destroying the frame must not bring the default back.
    // Only creating the next frame does that.
    QVERIFY(!ShortcutStore::instance()->shortcut(QStringLiteral("keysSnapshot")));
    FrameMASShotcut reminder;
    QCOMPARE(ShortcutStore::instance()->shortcut(QStringLiteral("keysSnapshot")),
        std::optional<MASShortcut>(MASShortcut(kKeyC, kCmdCtl)));
}

void TstFrameMASShotcut::destroyedFrameLeavesTheStoreAndUnregisters()
{
    auto frame = std::make_unique<FrameMASShotcut>();
    // Leaves the store different from the defaults, with one shortcut changed and one cleared, so
    // a destructor that wrote defaults back would alter the file.
    ShortcutStore::instance()->setShortcut(QStringLiteral("keysStop"), MASShortcut(kKeyT, kCmdCtl));
    ShortcutStore::instance()->setShortcut(QStringLiteral("keysFloat"), std::nullopt);
    // Destroys the frame in the middle of a recording, the case in which a keyboard grab could
    // outlive its widget. The snapshot of the file is taken after this, so it covers the recording
    // too.
    field(*frame, "viewPause")->setRecording(true);
    const QByteArray before = storeFile();

    frame.reset();
    QCOMPARE(storeFile(), before);
    QVERIFY(!QWidget::keyboardGrabber());
    QCOMPARE(MASShortcut::registeredUserDefaultsHotKeys().size(), size_t(0));
}

void TstFrameMASShotcut::skinGivesTheTextColour_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<qreal>("grey");
    for (const char* light : { "Elegance", "Classic", "Simple", "Royal_Blue" })
        QTest::newRow(light) << light << 0.9;
    QTest::newRow("default") << "default" << 0.271;
    // A skin name outside the four above gets the same dark grey as "default".
    QTest::newRow("another") << "Midnight" << 0.271;
    QTest::newRow("none chosen: the product's") << "" << 0.271;
}

// The skin is read at every show, so a change of skin shows at the next one.
void TstFrameMASShotcut::skinGivesTheTextColour()
{
    QFETCH(QString, skin);
    QFETCH(qreal, grey);
    FrameMASShotcut frame;
    // Begins with a skin from the other group: a row expecting 0.9 starts on "default" and one
    // expecting 0.271 starts on "Elegance". A colour kept from the first show would therefore
    // fail.
    RySettings::setCurrentSkin(grey > 0.5 ? QStringLiteral("default") : QStringLiteral("Elegance"));
    frame.show();
    if (skin.isEmpty()) {
        // "None chosen" is produced by deleting the settings file and setting its path anew, not
        // by storing an empty name.
        QFile::remove(RySettings::storePath());
        RySettings::setStorePath(RySettings::storePath());
    } else {
        RySettings::setCurrentSkin(skin);
    }
    // show() does nothing on a widget that is already visible, so it has to be hidden first.
    frame.hide();
    frame.show();
    for (const char* name : { "viewStop", "viewPause", "viewSnapshot", "viewWebCam", "viewFloat" })
        QCOMPARE(field(frame, name)->textColor(), QColor::fromRgbF(grey, grey, grey));
}

void TstFrameMASShotcut::reminderShowsFourRows()
{
    DlgHotKeyMessage reminder;
    reminder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reminder));
    QStringList shown;
    for (const char* label : { "lblStop", "lblPause", "lblSnapshot", "lblWebCam", "lblFloat" }) {
        // Labels are collected in row order, so the comparison below checks both which rows are
        // visible and their sequence.
        if (reminder.findChild<QLabel*>(QLatin1String(label))->isVisible())
            shown << label;
    }
    QCOMPARE(shown, QStringList({ "lblStop", "lblPause", "lblSnapshot", "lblFloat" }));
    QVERIFY(!reminder.findChild<NsViewWidget*>(QStringLiteral("viewWebCam"))->isVisible());
    QVERIFY(!(reminder.windowFlags() & Qt::WindowCloseButtonHint));
    // The webcam row is only hidden: its hotkey is registered like the other four.
    QCOMPARE(MASShortcut::registeredUserDefaultsHotKeys().size(), size_t(5));
}

void TstFrameMASShotcut::reminderStoresItsChoice_data()
{
    QTest::addColumn<bool>("dontRemind");
    QTest::newRow("ticked") << true;
    QTest::newRow("unticked") << false;
}

void TstFrameMASShotcut::reminderStoresItsChoice()
{
    QFETCH(bool, dontRemind);
    // Stores the opposite first, so the result can't come from a value that was already there.
    RySettings::setApplicationParam(QString::fromLatin1(SettingsKeys::kHotkeyRemind), !dontRemind);
    DlgHotKeyMessage reminder;
    reminder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reminder));
    reminder.findChild<QCheckBox*>(QStringLiteral("chbRemindAgain"))->setChecked(dontRemind);
    QTest::keyClick(&reminder, Qt::Key_Escape);
    QVERIFY(!reminder.isVisible());
    // The tick is stored as it is: true under this key means the box was ticked.
    QCOMPARE(RySettings::applicationParam(QString::fromLatin1(SettingsKeys::kHotkeyRemind)).toBool(), dontRemind);
}

void TstFrameMASShotcut::waylandSaysWhereTheKeysWork_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<bool>("reminder");
    QTest::addColumn<bool>("said");
    // Four sessions for each of the two holders give eight rows; the expected result depends on
    // the session alone.
    for (bool reminder : { false, true }) {
        const char* holder = reminder ? "reminder" : "hotkey rows";
        QTest::addRow("%s, X11", holder) << int(SessionEnvironment::X11) << reminder << false;
        QTest::addRow("%s, Wayland display", holder) << int(SessionEnvironment::WaylandDisplay) << reminder << true;
        QTest::addRow("%s, Wayland session type", holder)
            << int(SessionEnvironment::WaylandSessionType) << reminder << true;
        // The keys go through XWayland whatever reads the screen.
        QTest::addRow("%s, Wayland, screen from XWayland", holder)
            << int(SessionEnvironment::WaylandCapturingX11) << reminder << true;
    }
}

// The rows of the preferences and of the reminder say where the grabbed keys work on Wayland.
void TstFrameMASShotcut::waylandSaysWhereTheKeysWork()
{
    QFETCH(int, session);
    QFETCH(bool, reminder);
    QFETCH(bool, said);
    // Turns the int from the data table back into the enum and fixes the session kind for the
    // checks below.
    const SessionEnvironment environment { SessionEnvironment::Kind(session) };
    // Held as QWidget so that the same checks serve the dialog and the bare frame.
    std::unique_ptr<QWidget> holder;
    if (reminder)
        holder = std::make_unique<DlgHotKeyMessage>();
    else
        holder = std::make_unique<FrameMASShotcut>();
    holder->show();
    QVERIFY(QTest::qWaitForWindowExposed(holder.get()));
    const auto* line = holder->findChild<QLabel*>(QStringLiteral("lblWaylandFocus"));
    // The label exists on X11 too and is merely hidden there, so its text can be checked in every
    // row.
    QVERIFY(line);
    QCOMPARE(line->isVisible(), said);
    QVERIFY(
        line->text().startsWith(QLatin1String("On Wayland these hotkeys work only while a window of this program")));
}

// Widgets need a full QApplication, which this macro creates before running the tests.
QTEST_MAIN(TstFrameMASShotcut)
#include "tst_framemasshotcut.moc"
