/*
 * Tests the tray item together with its menu: which icon a state shows, how the recording icon is
 * animated, when a click opens the menu, what the menu offers and which signals its entries send.
 * Most tests first put a recording session and the recording settings in place, then emit the
 * tray's activation signal and inspect the menu that results. Item, settings, session and fixed
 * clock are process-wide; cleanup() drops them after each test, and the next call to instance()
 * starts afresh. Because instance() creates the item on demand, the helpers that use it also bring
 * the item to life.
 */
#include "SessionStates.h"
#include "app/FrmTrayMenu.h"
#include "app/SystemStatusBar.h"
#include "foundation/Clock.h"
#include "foundation/StatusItem.h"
#include "foundation/widgets/FfButtonGifBg.h"
#include "platform/framework/RyDialogBase.h"
#include "platform/framework/RyResourceMgr.h"
#include "platform/framework/RySettings.h"
#include "platform/logging/Log.h"
#include "recorder/RecordParameter.h"

#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>
#include <QtTest>

namespace {
// Any two of these colours differ by 190 in at least one channel, so a single pixel is enough to
// tell which picture an icon came from.
const QColor kNormal(10, 200, 10);
const QColor kPause(200, 200, 10);
const QColor kFrame0(200, 10, 10);
const QColor kFrame1(10, 10, 200);
const QColor kFrame2(200, 10, 200);

// The colour an icon paints, invalid for an empty icon.
QColor iconColour(const QIcon& icon)
{
    if (icon.isNull())
        return QColor();
    // The test pictures are one flat colour, so a pixel near the middle stands for the whole icon.
    // An image without that pixel also yields an invalid colour, which is how a frame that cannot
    // be read compares equal to QColor().
    return icon.pixmap(8, 8).toImage().pixelColor(4, 4);
}

// Every signal of the status item, by name, in the order they arrive.
class SignalLog : public QObject {
    Q_OBJECT
public:
    explicit SignalLog(SystemStatusBar* source)
    {
        const QMetaObject& meta = SystemStatusBar::staticMetaObject;
        const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("record()"));
        // Starting at methodOffset() leaves out inherited methods. The activated() signal of
        // QSystemTrayIcon, which click() emits, is thus not recorded and does not show up in the
        // expected lists.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                connect(source, meta.method(i), this, record);
        }
    }
    QStringList names;

private slots:
    // One slot serves all the signals, so the name is looked up from the index of the signal that
    // is calling. This works only while the slot runs through a connection, not when it is called
    // directly.
    void record() { names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};

// The situation a test row starts from; the default is idle with nothing special on. setFlags()
// spreads it over the recording session and the recording settings.
struct Flags {
    bool recording = false;
    bool paused = false;
    bool barHidden = false;
    bool previewing = false;
    bool onlyCamera = false;
};
} // namespace
// Needed for the types to travel through addColumn() and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Flags)
Q_DECLARE_METATYPE(SysBarState)
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

class TstSystemStatusBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void stateSetsIconAndTimer_data();
    void stateSetsIconAndTimer();
    void normalIconShowsAtOnce_data();
    void normalIconShowsAtOnce();
    void animationFollowsTheClock_data();
    void animationFollowsTheClock();
    void adjustFileNameForBrand_data();
    void adjustFileNameForBrand();
    void productBrandKeepsPaths();

    void idleMenu_data();
    void idleMenu();
    void recordingMenu_data();
    void recordingMenu();
    void clickGating_data();
    void clickGating();
    void menuStaysOnScreen_data();
    void menuStaysOnScreen();
    void doubleClick_data();
    void doubleClick();
    void menuEntriesForwardInOrder_data();
    void menuEntriesForwardInOrder();
    void recordInfoAndStopReachTheFrameAtOnce();
    void windowsBelowReachTheItemWhileItLives();
    void menuLocksRestoreWhatTheyFound();
    void logsMissingTrayHostOnce();

private:
    QString picture(const QString& name, const QColor& colour);
    void setFlags(const Flags& flags);
    void click(QSystemTrayIcon::ActivationReason reason = QSystemTrayIcon::Trigger);
    QMenu* menu();
    FrmTrayMenu* frame() { return menu()->findChild<FrmTrayMenu*>(); }
    template <typename T> T* part(const char* name) { return frame()->findChild<T*>(QLatin1String(name)); }
    QTimer* frameTimer();
    // The visible entries after the frame, a separator as "-".
    QStringList visibleEntries();
    void invokeTick();

    // Holds the settings file, the generated pictures and the tray log for the whole run; the
    // folder goes away with the test object.
    QTemporaryDir m_dir;
};

void TstSystemStatusBar::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_dir.isValid());
    // Keeps the settings used here inside the temporary folder; it has to be set before the first
    // test creates anything that reads them.
    RySettings::setStorePath(m_dir.filePath(QStringLiteral("settings.ini")));
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
}

void TstSystemStatusBar::cleanup()
{
    // A clock left fixed would freeze the time for the tests that follow, so it runs free again
    // before the objects are released.
    Clock::setFixedNow(std::nullopt);
    SystemStatusBar::release();
    RecordParameter::release();
    RecordingSession::release();
}

QString TstSystemStatusBar::picture(const QString& name, const QColor& colour)
{
    const QString path = m_dir.filePath(name + QStringLiteral(".png"));
    // A picture is drawn once and then reused by name for the rest of the run. A name must
    // therefore stay with one colour: asking for an existing name with another colour returns the
    // old picture.
    if (!QFile::exists(path)) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        image.save(path);
    }
    return path;
}

void TstSystemStatusBar::setFlags(const Flags& flags)
{
    // The values are matched by position, and the order differs from Flags: previewing comes
    // before barHidden here. Reordering either side without the other would silently swap the two.
    putRecordingSession({ flags.recording, flags.paused, flags.previewing, flags.barHidden });
    RecordParameter::instance()->setOnlyRecordCamera(flags.onlyCamera);
}

void TstSystemStatusBar::click(QSystemTrayIcon::ActivationReason reason)
{
    emit SystemStatusBar::instance()->activated(reason);
}

QMenu* TstSystemStatusBar::menu()
{
    // Makes sure the item, and with it the menu, exists before the search. Calling menu() after
    // release() would therefore create a new item.
    SystemStatusBar::instance();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("SystemTrayMenu"))
            return qobject_cast<QMenu*>(widget);
    }
    return nullptr;
}

QTimer* TstSystemStatusBar::frameTimer()
{
    // An empty name matches any timer, and the search stays with direct children so that timers
    // deeper down, such as those of child widgets, are not picked up.
    return SystemStatusBar::instance()->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
}

QStringList TstSystemStatusBar::visibleEntries()
{
    QStringList entries;
    for (QAction* action : menu()->actions()) {
        // The frame sits in the menu as a widget action and is skipped, which leaves the
        // separators and the plain entries.
        if (!action->isVisible() || qobject_cast<QWidgetAction*>(action))
            continue;
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return entries;
}

void TstSystemStatusBar::invokeTick()
{
    // Fires the timer's signal through the meta-object, so a test need not wait a second for a
    // tick. The signal has a private argument and cannot be emitted from here with a plain emit.
    QVERIFY(QMetaObject::invokeMethod(frameTimer(), "timeout"));
}

void TstSystemStatusBar::stateSetsIconAndTimer_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("icon");
    QTest::addColumn<bool>("ticking");
    QTest::newRow("normal") << int(SysBar_Normal) << kNormal << false;
    QTest::newRow("recording shows the first frame at once") << int(SysBar_Recording) << kFrame0 << true;
    QTest::newRow("preview") << int(SysBar_Preview) << kPause << false;
    QTest::newRow("paused") << int(SysBar_Paused) << kPause << false;
    // The value 7 is none of the states, so picture and timer must stay as the recording state set
    // just before left them.
    QTest::newRow("unknown value changes nothing") << 7 << kFrame0 << true;
}

void TstSystemStatusBar::stateSetsIconAndTimer()
{
    QFETCH(int, state);
    QFETCH(QColor, icon);
    QFETCH(bool, ticking);
    SystemStatusBar* bar = SystemStatusBar::instance();
    bar->setNormalIcon(picture("normal", kNormal));
    bar->setPauseIcon(picture("pause", kPause));
    bar->setRecordingIcon(
        QStringList { picture("frame0", kFrame0), picture("frame1", kFrame1), picture("frame2", kFrame2) }.join(';'));
    // Each row starts from a running animation. The rows that expect no ticking thus prove that
    // the timer is stopped, not merely that it was never started.
    bar->setSysBarState(SysBar_Recording);

    bar->setSysBarState(SysBarState(state));
    QCOMPARE(iconColour(bar->icon()), icon);
    QCOMPARE(frameTimer()->isActive(), ticking);
    if (ticking)
        QCOMPARE(frameTimer()->interval(), 1000);
}

void TstSystemStatusBar::normalIconShowsAtOnce_data()
{
    QTest::addColumn<SysBarState>("state");
    QTest::newRow("normal") << SysBar_Normal;
    QTest::newRow("recording") << SysBar_Recording;
    QTest::newRow("paused") << SysBar_Paused;
    QTest::newRow("preview") << SysBar_Preview;
}

void TstSystemStatusBar::normalIconShowsAtOnce()
{
    QFETCH(SysBarState, state);
    SystemStatusBar* bar = SystemStatusBar::instance();
    bar->setPauseIcon(picture("pause", kPause));
    bar->setRecordingIcon(picture("frame0", kFrame0));
    bar->setSysBarState(state);

    // Unlike the pause icon below, the normal icon is shown as soon as it is set, whichever of the
    // four states the item is in.
    bar->setNormalIcon(picture("normal", kNormal));
    QCOMPARE(iconColour(bar->icon()), kNormal);
    // The pause icon waits for the next change to a paused state.
    bar->setPauseIcon(picture("frame1", kFrame1));
    QCOMPARE(iconColour(bar->icon()), kNormal);
}

void TstSystemStatusBar::animationFollowsTheClock_data()
{
    QTest::addColumn<bool>("setFrames");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<int>("second");
    QTest::addColumn<QColor>("icon");
    // The expected frame is the second modulo the number of frames: 7 % 3 = 1 gives the second
    // picture, and 59 % 3 = 2 further down gives the third.
    QTest::newRow("three frames, second 7") << true << "0;1;2" << 7 << kFrame1;
    QTest::newRow("three frames, second 0") << true << "0;1;2" << 0 << kFrame0;
    QTest::newRow("three frames, second 59") << true << "0;1;2" << 59 << kFrame2;
    // The empty part after the last separator counts as a frame, so there are four: 7 % 4 = 3 hits
    // the empty one, while 5 % 4 = 1 in the next row hits a real picture.
    QTest::newRow("trailing ';' adds an empty fourth frame") << true << "0;1;2;" << 7 << QColor();
    QTest::newRow("four frames, second 5") << true << "0;1;2;" << 5 << kFrame1;
    // A file that cannot be read keeps its place in the sequence: 1 % 3 = 1 still selects it and
    // the icon turns empty, instead of the later frames moving up.
    QTest::newRow("unreadable frame is empty") << true << "0;missing;2" << 1 << QColor();
    QTest::newRow("one frame") << true << "2" << 7 << kFrame2;
    // With no frames set there is nothing to take a remainder by, and the icon that was there
    // before must survive the tick.
    QTest::newRow("no frames leaves the icon") << false << "" << 7 << kNormal;
}

void TstSystemStatusBar::animationFollowsTheClock()
{
    QFETCH(bool, setFrames);
    QFETCH(QString, frames);
    QFETCH(int, second);
    QFETCH(QColor, icon);
    const QMap<QString, QString> files { { "0", picture("frame0", kFrame0) }, { "1", picture("frame1", kFrame1) },
        { "2", picture("frame2", kFrame2) }, { "missing", m_dir.filePath("missing.png") } };
    QStringList paths;
    for (const QString& part : frames.split(';'))
        paths << files.value(part);

    SystemStatusBar* bar = SystemStatusBar::instance();
    bar->setNormalIcon(picture("normal", kNormal));
    if (setFrames)
        bar->setRecordingIcon(paths.join(';'));
    // The clock is fixed before the state changes, so the frame depends on the chosen second and
    // not on when the test runs.
    Clock::setFixedNow(QDateTime(QDate(2026, 1, 1), QTime(12, 0, second)));
    bar->setSysBarState(SysBar_Recording);
    // Entering the recording state alone shows the first frame; the tick is what picks the frame
    // by the clock.
    invokeTick();
    QCOMPARE(iconColour(bar->icon()), icon);
}

void TstSystemStatusBar::adjustFileNameForBrand_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("expected");
    // The brand goes in after the tenth character of the base name: "abcdefghij", then the
    // underscore and the brand, then the remaining "klmn". The extension is dropped.
    QTest::newRow("14-character base name") << "/skins/tray/abcdefghijklmn.png"
                                            << "quorvel"
                                            << "/skins/tray/abcdefghij_quorvelklmn";
    // A base name shorter than ten characters is filled up with blanks first: the seven of
    // "tray_on" get three more, and the brand follows at the same place as before.
    QTest::newRow("7-character base name is padded") << "/skins/tray/tray_on.svg"
                                                     << "quorvel"
                                                     << "/skins/tray/tray_on   _quorvel";
    // Everything from the first dot on is lost, so ".big" goes too, and the four letters of "icon"
    // get six blanks.
    QTest::newRow("base name ends at the first dot") << ":/skins/icon.big.svg"
                                                     << "quorvel"
                                                     << ":/skins/icon      _quorvel";
    // For any brand but the one with special names the path comes back untouched, extension
    // included. The last row shows that a capital letter already makes it another brand.
    QTest::newRow("other brand") << "/skins/tray/abcdefghijklmn.png"
                                 << "vuviro"
                                 << "/skins/tray/abcdefghijklmn.png";
    QTest::newRow("brand compared case-sensitively") << "/skins/tray/abcdefghijklmn.png"
                                                     << "Quorvel"
                                                     << "/skins/tray/abcdefghijklmn.png";
}

void TstSystemStatusBar::adjustFileNameForBrand()
{
    QFETCH(QString, path);
    QFETCH(QString, brand);
    QFETCH(QString, expected);
    QCOMPARE(adjustFileName(path, brand), expected);
}

void TstSystemStatusBar::productBrandKeepsPaths()
{
    const QString path = QStringLiteral(":/skins/default/tray/tray_normal.svg");
    // Called without a brand, the function must leave the path as it is; a renamed path would lose
    // its extension and no longer name the resource that the icon check below loads.
    QCOMPARE(adjustFileName(path), path);
    SystemStatusBar::instance()->setNormalIcon(path);
    QVERIFY(!SystemStatusBar::instance()->icon().isNull());
}

void TstSystemStatusBar::idleMenu_data()
{
    QTest::addColumn<bool>("onlyCamera");
    QTest::addColumn<bool>("homeEnable");
    QTest::addColumn<bool>("canRec");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<bool>("otherEnabled");
    QTest::addColumn<bool>("homeEnabled");
    QTest::newRow("mode with a source") << false << true << true << true << true << true;
    // Start is off in just this row: home is enabled, there is no source to record and the webcam
    // mode is not on. Changing any one of the three, as the other rows do, makes it available.
    QTest::newRow("mode without a source") << false << true << false << false << true << true;
    QTest::newRow("home page starts without a source") << false << false << false << true << true << false;
    // Recording the webcam alone needs no source, so Start stays on, but Home and Setting are
    // greyed. The last column is true here and Home is still off, because both conditions must
    // hold.
    QTest::newRow("webcam only") << true << true << false << true << false << true;
}

void TstSystemStatusBar::idleMenu()
{
    QFETCH(bool, onlyCamera);
    QFETCH(bool, homeEnable);
    QFETCH(bool, canRec);
    QFETCH(bool, startEnabled);
    QFETCH(bool, otherEnabled);
    QFETCH(bool, homeEnabled);
    Flags flags;
    flags.onlyCamera = onlyCamera;
    setFlags(flags);
    SystemStatusBar* bar = SystemStatusBar::instance();
    bar->setHomeEnable(homeEnable);
    bar->setCanRec(canRec);
    // Gives the labels some text before the menu opens, so that the empty duration expected below
    // proves that opening it idle clears them.
    bar->setRecordInfo(QStringLiteral("00:00:09"), QStringLiteral("3 MB"));

    click();
    QVERIFY(menu()->isVisible());
    QVERIFY(frame()->isVisible());
    QCOMPARE(visibleEntries(), QStringList({ "-", "Exit" }));
    QCOMPARE(part<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), QStringLiteral("pageNormal"));
    QCOMPARE(part<QStackedWidget>("stackedWidget_2")->currentWidget()->objectName(), QStringLiteral("pageHome"));
    QVERIFY(part<QLabel>("lblDuration")->text().isEmpty());
    QCOMPARE(part<FfButtonGifBg>("recGif")->isEnabled(), startEnabled);
    QCOMPARE(part<QLabel>("label")->isEnabled(), startEnabled);
    QCOMPARE(part<QToolButton>("btnSetting")->isEnabled(), otherEnabled);
    QCOMPARE(part<QToolButton>("btnHome")->isEnabled(), otherEnabled && homeEnabled);
    QVERIFY(part<QToolButton>("btnSnapshot")->isEnabled());
}

void TstSystemStatusBar::recordingMenu_data()
{
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<bool>("videoEnable");
    QTest::addColumn<bool>("windowRecord");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("snapshotEnabled");
    QTest::addColumn<QString>("status");
    Flags screen;
    screen.recording = true;
    // The rows build on one another by copying: a flag set here is added to a running recording.
    Flags pausedHidden = screen;
    pausedHidden.paused = true;
    pausedHidden.barHidden = true;
    Flags webcam = screen;
    webcam.onlyCamera = true;
    QTest::newRow("screen") << screen << true << false << QStringList { "-", "Hide Float Panel" } << true
                            << "Recording...";
    QTest::newRow("paused, bar hidden") << pausedHidden << true << false << QStringList { "-", "Show Float Panel" }
                                        << true << "Paused";
    QTest::newRow("window") << screen << false << true << QStringList { "-", "Hide Float Panel" } << true
                            << "Recording...";
    // A screen capture needs a picture to take: without video, window recording or webcam the
    // button is off. One of the three is enough, as the neighbouring rows show.
    QTest::newRow("sound only") << screen << false << false << QStringList { "-", "Hide Float Panel" } << false
                                << "Recording...";
    // Webcam recording has no entry for the float panel, so the separator is what remains besides
    // the frame.
    QTest::newRow("webcam only") << webcam << false << false << QStringList { "-" } << true << "Recording...";
}

void TstSystemStatusBar::recordingMenu()
{
    QFETCH(Flags, flags);
    QFETCH(bool, videoEnable);
    QFETCH(bool, windowRecord);
    QFETCH(QStringList, entries);
    QFETCH(bool, snapshotEnabled);
    QFETCH(QString, status);
    setFlags(flags);
    RecordParameter::instance()->setVideoEnable(videoEnable);
    RecordParameter::instance()->setWindowRecord(windowRecord);
    // Puts the button into the opposite of the expected state, so the check passes only if opening
    // the menu really sets it.
    part<QToolButton>("btnSnapshot_2")->setEnabled(!snapshotEnabled);

    click();
    QVERIFY(menu()->isVisible());
    QCOMPARE(visibleEntries(), entries);
    QCOMPARE(part<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), QStringLiteral("pageRecording"));
    QCOMPARE(part<QStackedWidget>("stackedWidget_2")->currentWidget()->objectName(), QStringLiteral("pageRec"));
    QCOMPARE(part<QLabel>("lblStatus")->text(), status);
    QCOMPARE(part<QToolButton>("btnPause")->isVisible(), !flags.paused);
    QCOMPARE(part<QToolButton>("btnResume")->isVisible(), flags.paused);
    QCOMPARE(part<QToolButton>("btnSnapshot_2")->isEnabled(), snapshotEnabled);
}

void TstSystemStatusBar::clickGating_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("actionEnable");
    QTest::addColumn<bool>("opens");
    Flags idle;
    Flags recording;
    recording.recording = true;
    Flags previewing;
    previewing.previewing = true;
    const auto click = QSystemTrayIcon::Trigger;
    const QString none;
    const QString modal = QStringLiteral("modal");
    // An overlay such as the webcam window or a pinned picture is a modeless dialog.
    const QString modeless = QStringLiteral("modeless");
    QTest::newRow("idle") << click << idle << none << true << true;
    QTest::newRow("right click opens too") << QSystemTrayIcon::Context << idle << none << true << true;
    QTest::newRow("middle click does nothing") << QSystemTrayIcon::MiddleClick << idle << none << true << false;
    // A modal dialog blocks the menu while idle, but not during a recording, as the row further
    // down shows, so a running recording can still be reached.
    QTest::newRow("idle, dialog open") << click << idle << modal << true << false;
    QTest::newRow("idle, overlay open") << click << idle << modeless << true << true;
    QTest::newRow("recording, dialog open") << click << recording << modal << true << true;
    QTest::newRow("menu switched off") << click << recording << none << false << false;
    // Previewing keeps the menu closed by itself, with or without a dialog.
    QTest::newRow("previewing") << click << previewing << none << true << false;
    QTest::newRow("previewing, dialog open") << click << previewing << modal << true << false;
}

void TstSystemStatusBar::clickGating()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(Flags, flags);
    QFETCH(QString, dialog);
    QFETCH(bool, actionEnable);
    QFETCH(bool, opens);
    setFlags(flags);
    RyDialogBase open;
    if (!dialog.isEmpty()) {
        // Modality has to be chosen before show(); changing it on a visible window has no effect
        // until it is shown again.
        open.setModal(dialog == QLatin1String("modal"));
        open.show();
    }
    SystemStatusBar::instance()->setActionEnable(actionEnable);

    click(reason);
    QCOMPARE(menu()->isVisible(), opens);
}

void TstSystemStatusBar::menuStaysOnScreen_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::newRow("room below the pointer") << QPoint(100, 120);
    // Negative values are an offset from the bottom-right corner of the screen. On an area of 800
    // by 600 at the origin the corner is (799, 599), which puts the pointer at (795, 595).
    QTest::newRow("pointer in the bottom-right corner") << QPoint(-4, -4);
}

void TstSystemStatusBar::menuStaysOnScreen()
{
    QFETCH(QPoint, pointer);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (pointer.x() < 0)
        pointer = screen.bottomRight() + pointer;
    QCursor::setPos(pointer);
    // Some platforms ignore setPos(). The expected place is derived from the pointer, so without
    // it the test has nothing to compare and is skipped.
    if (QCursor::pos() != pointer)
        QSKIP("this platform cannot place the pointer");

    // Offscreen there is no tray, so the item has no rectangle and the menu opens at the pointer.
    click();
    // The offscreen platform frames even a popup and moves its contents inside the frame.
    const QMargins frame = menu()->windowHandle()->frameMargins();
    // Takes the frame margins off again to get the position the menu was asked to open at.
    const QRect placed = menu()->geometry().translated(-frame.left(), -frame.top());
    QVERIFY2(screen.contains(placed),
        qPrintable(QStringLiteral("menu at %1,%2 %3x%4")
                       .arg(placed.x())
                       .arg(placed.y())
                       .arg(placed.width())
                       .arg(placed.height())));
    // The expectation follows from the space there is: if a menu of this size fits with its corner
    // at the pointer, it must open exactly there, otherwise above it.
    if (screen.contains(QRect(pointer, placed.size())))
        QCOMPARE(placed.topLeft(), pointer);
    else
        QCOMPARE(placed.bottom() + 1, pointer.y());
}

void TstSystemStatusBar::doubleClick_data()
{
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QString>("emitted");
    Flags idle;
    Flags idleWebcam;
    idleWebcam.onlyCamera = true;
    Flags recording;
    recording.recording = true;
    Flags recordingWebcam = recording;
    recordingWebcam.onlyCamera = true;
    Flags previewing = recording;
    previewing.previewing = true;
    QTest::newRow("idle") << idle << "sigShowMain";
    QTest::newRow("idle, webcam window") << idleWebcam << "sigShowCamera";
    // During a recording the double click brings up the control bar, unless the webcam is what is
    // being recorded; then its window is shown instead.
    QTest::newRow("recording a screen") << recording << "sigShowRecBar";
    QTest::newRow("recording the webcam") << recordingWebcam << "sigShowCamera";
    // The flags are copied from the recording case, so this row also shows that a preview takes
    // precedence over a recording.
    QTest::newRow("previewing") << previewing << "sigShowPreview";
}

void TstSystemStatusBar::doubleClick()
{
    QFETCH(Flags, flags);
    QFETCH(QString, emitted);
    setFlags(flags);
    SignalLog log(SystemStatusBar::instance());

    click(QSystemTrayIcon::DoubleClick);
    // Compares the whole list, so a second signal would fail the test just as a missing one would.
    QCOMPARE(log.names, QStringList { emitted });
    QVERIFY(!menu()->isVisible());
}

void TstSystemStatusBar::menuEntriesForwardInOrder_data()
{
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("emitted");
    Flags idle;
    Flags idleWebcam;
    idleWebcam.onlyCamera = true;
    Flags recording;
    recording.recording = true;
    Flags recordingWebcam = recording;
    recordingWebcam.onlyCamera = true;
    // The order in the list matters: the window that carries out the command is asked to show
    // itself before the command is sent.
    QTest::newRow("Start Recording") << idle << "recGif" << QStringList { "sigShowMain", "sigStartOrStop" };
    QTest::newRow("Start Recording, webcam")
        << idleWebcam << "recGif" << QStringList { "sigShowCamera", "sigStartOrStop" };
    QTest::newRow("Stop") << recording << "btnStop" << QStringList { "sigStartOrStop" };
    // Stopping shows a window first for a webcam recording but not for a screen recording, as the
    // row above has it.
    QTest::newRow("Stop, webcam") << recordingWebcam << "btnStop" << QStringList { "sigShowCamera", "sigStartOrStop" };
    QTest::newRow("Pause") << recording << "btnPause" << QStringList { "sigPauseOrResume" };
    QTest::newRow("Screen Capture") << idle << "btnSnapshot" << QStringList { "sigSnap" };
    QTest::newRow("Screen Capture, recording") << recording << "btnSnapshot_2" << QStringList { "sigSnap" };
    QTest::newRow("Setting") << idle << "btnSetting" << QStringList { "sigShowMain", "sigSetting" };
    QTest::newRow("Home") << idle << "btnHome" << QStringList { "sigShowMain", "sigHome" };
    QTest::newRow("float-panel entry") << recording << "Hide Float Panel" << QStringList { "sigHide" };
}

void TstSystemStatusBar::menuEntriesForwardInOrder()
{
    QFETCH(Flags, flags);
    QFETCH(QString, button);
    QFETCH(QStringList, emitted);
    setFlags(flags);
    // Without video, window recording or webcam the capture button of the recording face would be
    // off and its click would do nothing.
    RecordParameter::instance()->setVideoEnable(true);
    SystemStatusBar* bar = SystemStatusBar::instance();
    bar->setHomeEnable(true);
    bar->setCanRec(true);
    click();
    QVERIFY(menu()->isVisible());
    // Set up after the menu has opened, so signals sent by opening it would not mix with those of
    // the entry.
    SignalLog log(bar);
    QList<bool> menuOpenAtSignal;
    const auto noteMenu = [&] { menuOpenAtSignal << menu()->isVisible(); };
    // Notes for these three signals whether the menu is still open when they arrive. The receivers
    // run before the menu closes, and a test at the end checks that it does close.
    connect(bar, &SystemStatusBar::sigShowMain, this, noteMenu);
    connect(bar, &SystemStatusBar::sigShowCamera, this, noteMenu);
    connect(bar, &SystemStatusBar::sigStartOrStop, this, noteMenu);

    // The column holds either an object name or the text of an entry. Buttons in the frame are
    // tried first; what is not found there is looked up among the menu's entries.
    if (auto* gifButton = frame()->findChild<FfButtonGifBg*>(button)) {
        QTest::mouseClick(gifButton->findChild<QLabel*>(), Qt::LeftButton);
    } else if (auto* toolButton = frame()->findChild<QToolButton*>(button)) {
        QTest::mouseClick(toolButton, Qt::LeftButton);
    } else {
        const QList<QAction*> entries = menu()->actions();
        const auto entry
            = std::find_if(entries.begin(), entries.end(), [&](QAction* action) { return action->text() == button; });
        QVERIFY(entry != entries.end());
        // A plain entry is no widget of its own, so the click goes to the menu at the middle of
        // the area the entry takes up.
        QTest::mouseClick(menu(), Qt::LeftButton, Qt::NoModifier, menu()->actionGeometry(*entry).center());
    }

    QCOMPARE(log.names, emitted);
    QVERIFY(!menuOpenAtSignal.contains(false));
    QVERIFY(!menu()->isVisible());
}

void TstSystemStatusBar::recordInfoAndStopReachTheFrameAtOnce()
{
    SystemStatusBar* bar = SystemStatusBar::instance();
    bar->setRecordInfo(QStringLiteral("00:01:05"), QStringLiteral("12.4 MB"));
    bar->setStopEnable(false);
    // No click came before this: the values reach the frame while the menu is still closed, not
    // when it next opens.
    QCOMPARE(part<QLabel>("lblDuration")->text(), QStringLiteral("00:01:05"));
    QCOMPARE(part<QLabel>("lblSize")->text(), QStringLiteral("12.4 MB"));
    QVERIFY(!part<QToolButton>("btnStop")->isEnabled());
    bar->setStopEnable(true);
    QVERIFY(part<QToolButton>("btnStop")->isEnabled());
}

// The control bar and the webcam window tell the item through StatusItem; once the item is gone
// what they tell goes nowhere.
void TstSystemStatusBar::windowsBelowReachTheItemWhileItLives()
{
    SystemStatusBar::instance();
    StatusItem::current().setRecordInfo(QStringLiteral("00:00:07"), QStringLiteral("2 MB"));
    StatusItem::current().setStopEnable(false);
    QCOMPARE(part<QLabel>("lblDuration")->text(), QStringLiteral("00:00:07"));
    QVERIFY(!part<QToolButton>("btnStop")->isEnabled());

    // From here on the calls have no item to reach. They must neither fail nor create a new one.
    SystemStatusBar::release();
    StatusItem::current().setRecordInfo(QStringLiteral("00:00:08"), QStringLiteral("3 MB"));
    StatusItem::current().setStopEnable(true);
    {
        // A lock taken without an item must leave the menu reported as enabled once it has gone.
        const StatusMenuLock menuOff;
    }
    // The loop below searches the windows directly, because menu() would create the very item
    // whose absence is being checked.
    QVERIFY(StatusItem::current().isActionEnable());
    // None was made meanwhile.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(widget->objectName() != QLatin1String("SystemTrayMenu"));
}

// A box inside another leaves the menu off until the outer one has gone too, and a box shown while
// the menu is off for another reason leaves it off.
void TstSystemStatusBar::menuLocksRestoreWhatTheyFound()
{
    SystemStatusBar* bar = SystemStatusBar::instance();
    click();
    QVERIFY(menu()->isVisible());
    {
        const StatusMenuLock outer;
        // Taking the lock also closes a menu that is already open, besides keeping later clicks
        // from opening it.
        QVERIFY(!menu()->isVisible());
        {
            const StatusMenuLock inner;
            QVERIFY(!bar->isActionEnable());
        }
        // The inner lock found the menu already off and puts that back, so its end must not switch
        // the menu on while the outer one still lives.
        QVERIFY(!bar->isActionEnable());
        click();
        QVERIFY(!menu()->isVisible());
    }
    QVERIFY(bar->isActionEnable());

    // Switched off by a plain call this time, not by a lock, so a lock that simply enabled the
    // menu at its end would be caught here.
    bar->setActionEnable(false);
    {
        const StatusMenuLock box;
    }
    QVERIFY(!bar->isActionEnable());
}

void TstSystemStatusBar::logsMissingTrayHostOnce()
{
    // The message under test appears only where no tray host runs, so a desktop that has one skips
    // the test.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("a tray host is running");
    const QString logPath = m_dir.filePath(QStringLiteral("tray.log"));
    QVERIFY(SetLogfile(QFile::encodeName(logPath).constData()));
    SystemStatusBar::instance()->setVisible(true);
    // A second call on the item gives the message another chance to appear; the count of 1 below
    // shows that it is not repeated.
    SystemStatusBar::instance()->setSysBarState(SysBar_Recording);
    // Logging is detached before the file is opened for reading, and later tests do not write into
    // it.
    SetLogfile(nullptr);

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().count("no tray host"), 1);
}

QTEST_MAIN(TstSystemStatusBar)
#include "tst_systemstatusbar.moc"
