// The webcam window over the fake engine: its two modes, the overlay's size and mouse handling, the
// recording's tick and stop rules, the finish through preview and save, failures, closing while
// recording, photos and the microphone.

#include "FakeRecordingHost.h"
#include "recorder/RecorderTestSupport.h"

#include "app/SystemStatusBar.h"
#include "capture/CameraDlg.h"
#include "capture/CameraManager.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "library/DlgVideoClip.h"
#include "recorder/RecordingSession.h"
#include "scheduler/TaskManage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {
// The LL makes the product 64-bit from the first factor on; the sizes built from it, such as 100 *
// kGiB, don't fit into 32 bits.
const qint64 kGiB = 1024LL * 1024 * 1024;
// Appears in the photo names as 26-03-01_10-00-00.
const QDateTime kMorning(QDate(2026, 3, 1), QTime(10, 0, 0));
// Wider than the 150 pixels the camera list gives an entry, so it has to be elided.
const QString kLongName = QStringLiteral("Integrated camera of the docking station in the meeting room");
// The failure texts are compared letter for letter with what the message box was asked to show, so
// a change of wording in the program has to be made here too.
const QString kRecordingFailed
    = QStringLiteral("Webcam recording failed, (error code: 1001), you can click OK to give feedback on this issue.");
const QString kSaveFailed
    = QStringLiteral("Failed to save file, (error code: 1002), you can click OK to give feedback on this issue.");

template <class Widget = QWidget> Widget* child(QWidget* parent, const char* name)
{
    // Gives null when no descendant has that name or it is of another type; the callers use the
    // result without checking, so the names must match the form.
    return parent->findChild<Widget*>(QString::fromLatin1(name));
}
} // namespace

// Each test drives one window against the fake engine. Time doesn't pass by itself here: tickAt()
// sets the recorded seconds and calls the window's update, and finishFromEngine() plays the
// engine's closing event. Every question the program asks lands in m_asked and is answered at
// once, so modal dialogs don't block a test.
class TstCameraDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void twoModes_data();
    void twoModes();
    void cameraListShowsLongNamesElided();
    void overlaySize_data();
    void overlaySize();
    void overlayFollowsTheMouse_data();
    void overlayFollowsTheMouse();
    void overlayStaysOnScreen();
    void tempFolderWarningClosesTheStatusMenu();
    void stopIsOfferedFromTheFourthSecond();
    void lowDiskStopsBeforeStopIsOffered();
    void lengthTimerStops_data();
    void lengthTimerStops();
    void finishGoesThroughPreview_data();
    void finishGoesThroughPreview();
    void unsavedMovieOffersFeedback();
    void recordingErrorStillPreviewsThePartialMovie();
    void refusedRecordingSaysSo();
    void closeWhileRecordingKeepsTheMovie_data();
    void closeWhileRecordingKeepsTheMovie();
    void idleWindowClosesAtOnce();
    void pauseOnlyWhileRecording();
    void photosInOneSecondAreNumbered();
    void microphoneSwitch_data();
    void microphoneSwitch();

private:
    // The window has no parent and is kept in m_dialog. Only one can be held at a time, so a test
    // that opens a second one deletes the first before.
    CameraDlg* open(bool recordMode);
    void startRecording();
    // One tick with the camera reporting that many seconds recorded.
    void tickAt(double seconds);
    // Returns before the window has necessarily handled the event, so callers wait for the effect
    // with a QTRY check. The argument is the engine's own: true means that the movie was not
    // saved.
    void finishFromEngine(bool notSaved);
    QAbstractButton* button(const char* name) const { return child<QAbstractButton>(m_dialog, name); }
    QString label(const char* name) const { return child<QLabel>(m_dialog, name)->text(); }
    // The overlay shown at that place, sized as it sizes itself.
    CameraDlg* openOverlay(const QPoint& place);
    // Presses the left button at grab (window coordinates), moves the pointer by delta, releases.
    void dragOverlay(const QPoint& grab, const QPoint& delta);
    QRect availableArea() const { return m_dialog->screen()->availableGeometry(); }
    // Counts since the last reset of the recorder world, which init() does for each test.
    int engineCalls(const char* name) const { return FakeEngine::instance().callCount(QString::fromLatin1(name)); }
    QStringList askedInOrder() const;
    bool idleLayout() const;

    QTemporaryDir m_work;
    // Turns null when the window is deleted, by a test or by itself, so cleanup() can delete it
    // without knowing which happened.
    QPointer<CameraDlg> m_dialog;
    // Every request in the order it came, kept whole so that tests can look at both kind and text.
    QList<RyModalRequest> m_asked;
    // What the preview dialog returns. init() sets it back to accepted, the case in which the
    // movie is kept.
    int m_previewAnswer = QDialog::Accepted;
    // The session only gets a pointer to it, so the host has to outlive the session; cleanup()
    // releases the session while this object still exists.
    FakeRecordingHost m_host;
    // Runs while a question is open and before it is answered, which lets a test look at the
    // windows at just that moment or change the engine's results.
    std::function<void(const RyModalRequest&)> m_onAsk;
};

void TstCameraDlg::initTestCase()
{
    QVERIFY(m_work.isValid());
}

void TstCameraDlg::init()
{
    // Comes first, because the settings and engine results below would be lost in a later reset.
    resetRecorderWorld(m_work);
    CameraManager::release();
    m_asked.clear();
    m_previewAnswer = QDialog::Accepted;
    m_onAsk = nullptr;
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        // Noted before the hook and the answer, so the list is complete even while the hook runs.
        m_asked.append(request);
        if (m_onAsk)
            m_onAsk(request);
        RyModalAnswer answer;
        if (request.kind == RyModalRequest::MessageBox)
            answer.result = int(QDialogButtonBox::Cancel); // no feedback form
        else if (request.dialogClass == QLatin1String("DlgVideoClip"))
            answer.result = m_previewAnswer;
        else
            answer.result = QDialog::Rejected;
        return answer;
    });
    FakeEngine& engine = FakeEngine::instance();
    // One camera that is also the default is enough for most tests; those that need another
    // replace both entries.
    engine.setCameraDevices({ DeviceInfo { QStringLiteral("Front camera"), QStringLiteral("cam0") } });
    engine.setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam0"));
    // Plenty of room, so no disk warning comes up unless a test lowers the figure.
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 100 * kGiB);
    engine.setResult(QStringLiteral("GetAudioCaptureDefaultDevice"), QStringLiteral("fake_mic"));
    QDir(m_work.path()).mkpath(QStringLiteral("tmp"));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("Path/ScreenshotsFolder"), m_work.filePath(QStringLiteral("shots")));
    // What the program connects to the recording session.
    RecordingSession::release();
    // A new session after the release above, so the connections made here exist once and don't add
    // up from test to test.
    RecordingSession* session = RecordingSession::instance();
    session->setHost(&m_host);
    session->setPreviewRunner(&DlgVideoClip::previewRecording);
    // Lets a running task decide when to stop; the length timer test relies on this rule being in
    // place.
    session->setTaskStopRule([](qint64 seconds) { return TaskManage::instance()->needStopRecord(seconds); });
    connect(
        session, &RecordingSession::stateChanged, SystemStatusBar::instance(), &SystemStatusBar::showRecordingState);
    connect(session, &RecordingSession::savedUnattended, SystemStatusBar::instance(),
        &SystemStatusBar::announceSavedRecording);
}

void TstCameraDlg::cleanup()
{
    // The window goes before the session and the camera manager, because its destruction still
    // stores its place and releases the camera.
    delete m_dialog.data();
    // Both clock settings reach beyond this object, so a test that set one must not leave it to
    // the next.
    Clock::setFixedNow(std::nullopt);
    Clock::setVirtualTime(false);
    RecordingSession::release();
    CameraManager::release();
    resetRecorderWorld(m_work);
}

CameraDlg* TstCameraDlg::open(bool recordMode)
{
    m_dialog = new CameraDlg(recordMode, nullptr);
    m_dialog->show();
    return m_dialog;
}

CameraDlg* TstCameraDlg::openOverlay(const QPoint& place)
{
    open(false);
    // Applies the stored size, or the small preview size when there is none. Without this step the
    // size tests would see whatever size the window was constructed with.
    m_dialog->resizeView();
    m_dialog->move(place);
    // QVERIFY contains a plain return, which doesn't compile in a function that returns a pointer;
    // the lambda gives it a void function to leave.
    [this] { QVERIFY(QTest::qWaitForWindowExposed(m_dialog)); }();
    return m_dialog;
}

void TstCameraDlg::dragOverlay(const QPoint& grab, const QPoint& delta)
{
    QWindow* window = m_dialog->windowHandle();
    // Worked out in screen coordinates before the press, because the overlay moves under the
    // pointer and window coordinates then mean another place.
    const QPoint target = window->mapToGlobal(grab) + delta;
    QTest::mousePress(window, Qt::LeftButton, {}, grab);
    QTest::mouseMove(window, grab + delta);
    // Released where the pointer is, wherever the window went meanwhile.
    QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(target));
    // Lets the moves and resizes already queued take effect, so that callers can read the
    // geometry.
    QCoreApplication::processEvents();
}

void TstCameraDlg::startRecording()
{
    open(true);
    QVERIFY(ScreenRecorder::instance()->checkTempfilePath(nullptr));
    button("btnRec")->click();
    // The click starts the recording before it returns, so the tests can tick right away.
    QVERIFY(RecordParameter::instance()->m_bRecording);
}

void TstCameraDlg::tickAt(double seconds)
{
    // The result has to be set first: the update reads the recorded time from the engine when it
    // is called.
    FakeEngine::instance().setResult(QStringLiteral("CCameraObject::duration"), seconds);
    m_dialog->onUpdateInfo();
}

void TstCameraDlg::finishFromEngine(bool notSaved)
{
    CCameraCallback* callback = FakeEngine::instance().callbacks().camera;
    // Sent from a second thread, as a real engine would do it, so the way back to the window's
    // thread is tested along with the handling.
    FakeEngine::fireFromThread([callback, notSaved] { callback->OnFinishRecording(notSaved); });
}

QStringList TstCameraDlg::askedInOrder() const
{
    QStringList asked;
    // Message boxes are told apart by their text and other dialogs by their class, which lets one
    // list show both kinds in sequence.
    for (const RyModalRequest& request : m_asked)
        asked.append(request.kind == RyModalRequest::MessageBox ? request.text : request.dialogClass);
    return asked;
}

bool TstCameraDlg::idleLayout() const
{
    // isHidden() asks whether a widget was hidden itself, not whether it can be seen, so the
    // answer holds even while the window around it is hidden. Idle means that recording, devices
    // and microphone are offered, while stop, size and pause are not.
    return !button("btnRec")->isHidden() && !child(m_dialog, "frmDevices")->isHidden()
        && !child(m_dialog, "frmMic")->isHidden() && button("btnStop")->isHidden()
        && child(m_dialog, "frmSize")->isHidden() && child(m_dialog, "frmPause")->isHidden();
}

void TstCameraDlg::twoModes_data()
{
    QTest::addColumn<bool>("recordMode");
    QTest::newRow("recorder") << true;
    QTest::newRow("overlay") << false;
}

void TstCameraDlg::twoModes()
{
    QFETCH(bool, recordMode);
    // Set as it would be when the window is opened for that mode. The last check of the test then
    // shows that the window's end takes it back.
    RecordParameter::instance()->setOnlyRecordCamera(recordMode);
    open(recordMode);
    QCOMPARE(child(m_dialog, "frmSetting")->isHidden(), !recordMode);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Webcam Recorder"));
    // The overlay has to stay above what is being recorded, while the recorder behaves like an
    // ordinary window.
    QCOMPARE(m_dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), !recordMode);
    const QList<EngineCall> opens = FakeEngine::instance().calls(QStringLiteral("OpenCamera"));
    // Opening the camera twice would show up here, even if the second call used the same device.
    QCOMPARE(opens.size(), 1);
    QCOMPARE(opens.first().args.value(1), QVariant(QStringLiteral("cam0")));
    QCOMPARE(opens.first().args.value(2), QVariant(recordMode));

    m_dialog->move(140, 120);
    m_dialog->resize(400, 300);
    // Read back, since the window may not have ended up exactly where it was sent.
    const QPoint place = m_dialog->pos();
    // Place and size are written when the window is destroyed, so the settings can only be checked
    // after this.
    delete m_dialog.data();
    QCOMPARE(RySettings::applicationParam(QStringLiteral("CameraPos")).toPoint(), place);
    // Only the overlay's size is remembered, and it never touches the microphone setting.
    QCOMPARE(RySettings::applicationParam(QStringLiteral("CameraSize")).isValid(), !recordMode);
    QVERIFY(!RySettings::applicationParam(QStringLiteral("CameraMicEnable")).isValid());
    QCOMPARE(engineCalls("CCameraObject::release"), 1);
    QVERIFY(!RecordParameter::instance()->isOnlyRecordCamera());
}

void TstCameraDlg::cameraListShowsLongNamesElided()
{
    FakeEngine& engine = FakeEngine::instance();
    engine.setCameraDevices({ DeviceInfo { kLongName, QStringLiteral("cam7") } });
    engine.setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam7"));
    open(true);
    auto* list = child<QComboBox>(m_dialog, "cmbCamera");
    QCOMPARE(list->count(), 1);
    // U+2026 is the single ellipsis character, so three plain dots at the end would not pass.
    QVERIFY(list->itemText(0).endsWith(QChar(0x2026)));
    QVERIFY(list->fontMetrics().horizontalAdvance(list->itemText(0)) <= 150);
    // The full name stays with the entry, so shortening the text loses nothing.
    QCOMPARE(list->itemData(0).toString(), kLongName);
    // Filling the list opened nothing: only the default camera, once.
    QCOMPARE(engineCalls("OpenCamera"), 1);
    // Called directly, because choosing the only entry again wouldn't change the index and so
    // wouldn't signal anything. The camera must be opened by its id, which the shortened text
    // doesn't contain.
    m_dialog->onCameraItemChanged(0);
    QCOMPARE(engineCalls("OpenCamera"), 2);
    QCOMPARE(FakeEngine::instance().calls(QStringLiteral("OpenCamera")).last().args.value(1),
        QVariant(QStringLiteral("cam7")));
}

void TstCameraDlg::overlaySize_data()
{
    // An invalid stored size stands for a user who has no overlay size yet; the valid ones are
    // written to the settings first. The expected preview is 320 wide, with the height from the
    // camera's shape: 1280 x 720 gives 180 and 640 x 480 gives 240.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("expected");
    // A first overlay is a small preview in the camera's shape.
    QTest::newRow("wide camera") << QSize(1280, 720) << QSize() << QSize(320, 180);
    QTest::newRow("4:3 camera") << QSize(640, 480) << QSize() << QSize(320, 240);
    // Without a picture size the wide shape is assumed.
    QTest::newRow("camera size unknown") << QSize() << QSize() << QSize(320, 180);
    // 500 x 260 is not in the camera's shape and is kept all the same: the user's choice isn't
    // corrected.
    QTest::newRow("size the user chose") << QSize(1280, 720) << QSize(500, 260) << QSize(500, 260);
    // Both sides are under the minimum, and the overlay comes up at 113 x 64 instead of the stored
    // 40 x 30.
    QTest::newRow("below the floor") << QSize(1280, 720) << QSize(40, 30) << QSize(113, 64);
}

void TstCameraDlg::overlaySize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, stored);
    QFETCH(QSize, expected);
    FakeEngine::instance().setResult(QStringLiteral("CCameraObject::videoSize"), picture);
    // Writing an invalid size would not be the same as having none, so the setting stays absent
    // for a first overlay.
    if (stored.isValid())
        RySettings::setApplicationParam(QStringLiteral("CameraSize"), stored);
    openOverlay(QPoint(40, 40));
    QCOMPARE(m_dialog->size(), expected);
}

void TstCameraDlg::overlayFollowsTheMouse_data()
{
    // Grab is in window coordinates and delta is the way the pointer goes. The cursor is the one
    // shown before the button is pressed, and expected is the geometry after release.
    QTest::addColumn<QPoint>("grab");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QRect>("expected");
    // The overlay stands at (100, 100), 320 x 180.
    QTest::newRow("picture moves") << QPoint(160, 90) << QPoint(40, 30) << int(Qt::ArrowCursor)
                                   << QRect(140, 130, 320, 180);
    // At x 318 of 320 the right edge is held. Only the horizontal part counts: 320 + 60 gives 380,
    // and the 20 downwards are ignored.
    QTest::newRow("right edge") << QPoint(318, 90) << QPoint(60, 20) << int(Qt::SizeHorCursor)
                                << QRect(100, 100, 380, 180);
    // The top goes up by 30, from 100 to 70, and the height grows by the same 30 to 210, so the
    // bottom stays where it was. The 15 sideways are ignored.
    QTest::newRow("top edge") << QPoint(160, 1) << QPoint(15, -30) << int(Qt::SizeVerCursor)
                              << QRect(100, 70, 320, 210);
    // Both parts count at a corner: the left edge goes to 70 and the top to 80, while the size
    // grows to 350 x 200.
    QTest::newRow("top-left corner") << QPoint(1, 1) << QPoint(-30, -20) << int(Qt::SizeFDiagCursor)
                                     << QRect(70, 80, 350, 200);
    // The left edge moves in by 20 and the bottom down by 40, so the width shrinks to 300 and the
    // height grows to 220.
    QTest::newRow("bottom-left corner") << QPoint(2, 177) << QPoint(20, 40) << int(Qt::SizeBDiagCursor)
                                        << QRect(120, 100, 300, 220);
    // Shrunk no further than the floor, the opposite edges where they were.
    QTest::newRow("bottom-right corner to the floor")
        << QPoint(318, 178) << QPoint(-400, -400) << int(Qt::SizeFDiagCursor) << QRect(100, 100, 113, 64);
    // Moving the left edge by 300 would leave a width of 20. It stops at 113, and since the right
    // side stays at 100 + 320 = 420, the left ends at 420 - 113 = 307.
    QTest::newRow("left edge to the floor")
        << QPoint(2, 90) << QPoint(300, 0) << int(Qt::SizeHorCursor) << QRect(307, 100, 113, 180);
}

void TstCameraDlg::overlayFollowsTheMouse()
{
    QFETCH(QPoint, grab);
    QFETCH(QPoint, delta);
    QFETCH(int, cursor);
    QFETCH(QRect, expected);
    // The stored size is used as it is, which gives all rows the same starting rectangle whatever
    // picture the fake camera reports.
    RySettings::setApplicationParam(QStringLiteral("CameraSize"), QSize(320, 180));
    openOverlay(QPoint(100, 100));
    QCOMPARE(m_dialog->geometry(), QRect(100, 100, 320, 180));
    // Moved without a button first: the cursor has to announce what a press at this place would
    // do.
    QTest::mouseMove(m_dialog->windowHandle(), grab);
    QCOMPARE(int(m_dialog->cursor().shape()), cursor);
    dragOverlay(grab, delta);
    QCOMPARE(m_dialog->geometry(), expected);
    // Where the user left it is where it opens next time.
    delete m_dialog.data();
    QCOMPARE(RySettings::applicationParam(QStringLiteral("CameraPos")).toPoint(), expected.topLeft());
    QCOMPARE(RySettings::applicationParam(QStringLiteral("CameraSize")).toSize(), expected.size());
}

void TstCameraDlg::overlayStaysOnScreen()
{
    // A place and a size from a larger display than this one.
    RySettings::setApplicationParam(QStringLiteral("CameraSize"), QSize(5000, 4000));
    openOverlay(QPoint(-900, 3000));
    const QRect area = availableArea();
    // Contained as a whole, so the size must have been cut down as well as the place brought back.
    // The correction may arrive with a later event, hence the wait.
    QTRY_VERIFY(area.contains(m_dialog->geometry()));

    // Back to a small window near the top left corner, so that the next drag has room to run into
    // the opposite corner.
    m_dialog->resize(320, 180);
    m_dialog->move(area.topLeft() + QPoint(10, 10));
    QTRY_COMPARE(m_dialog->pos(), area.topLeft() + QPoint(10, 10));
    dragOverlay(QPoint(160, 90), QPoint(5000, 5000));
    // right() is the last column inside the area, one less than left plus width. With an area 1920
    // wide starting at 0 it is 1919, and 1919 + 1 - 320 puts the window at 1600, touching the
    // edge.
    QTRY_COMPARE(m_dialog->geometry(), QRect(area.right() + 1 - 320, area.bottom() + 1 - 180, 320, 180));
    // Now the bottom-right corner is pulled further out. The window already stands against both
    // edges, so it may not grow at all.
    dragOverlay(QPoint(318, 178), QPoint(300, 300));
    QCOMPARE(m_dialog->size(), QSize(320, 180));
    // The opposite corner is pulled far past the top left, which should stretch the window over
    // the whole available area and no further.
    dragOverlay(QPoint(1, 1), QPoint(-5000, -5000));
    QCOMPARE(m_dialog->geometry(), QRect(area.topLeft(), QPoint(area.right(), area.bottom())));
}

// The warning about the temporary folder is modal; a status menu left open behind it would start
// the same recording again.
void TstCameraDlg::tempFolderWarningClosesTheStatusMenu()
{
    // Asking for the status item first makes sure that its menu exists before the top-level
    // widgets are searched.
    SystemStatusBar* statusItem = SystemStatusBar::instance();
    QMenu* menu = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("SystemTrayMenu"))
            menu = qobject_cast<QMenu*>(widget);
    }
    QVERIFY(menu);
    open(true);
    // Between 4 and 8 GiB free: a warning that lets the recording go on.
    FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), 6 * kGiB);
    // Stands in for a click on the tray icon, for which there may be no tray in a test session.
    emit statusItem->activated(QSystemTrayIcon::Trigger);
    QVERIFY(menu->isVisible());
    // Starts as true, so the test also fails if the warning never appears and the hook never runs.
    bool menuOpenBehindWarning = true;
    m_onAsk = [&](const RyModalRequest& request) {
        if (request.kind == RyModalRequest::MessageBox)
            menuOpenBehindWarning = menu->isVisible();
    };
    button("btnRec")->click();
    // Just the one warning: the click must not lead to a second question or start a second
    // recording.
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(!menuOpenBehindWarning);
    QVERIFY(RecordParameter::instance()->m_bRecording);
    // The warning gone, the menu opens again.
    emit statusItem->activated(QSystemTrayIcon::Trigger);
    QVERIFY(menu->isVisible());
    menu->hide();
}

void TstCameraDlg::stopIsOfferedFromTheFourthSecond()
{
    // 1572864 is 1.5 * 1024 * 1024, which the size label shows as 1.50 MB.
    FakeEngine::instance().setResult(QStringLiteral("CCameraObject::fileSize"), qint64(1572864));
    startRecording();
    QVERIFY(!button("btnStop")->isEnabled());
    QVERIFY(button("btnRec")->isHidden());
    // Just short of the fourth second. The length is cut off, not rounded, so 3.9 reads 00:00:03.
    tickAt(3.9);
    QCOMPARE(label("lblLength"), QStringLiteral("00:00:03"));
    // Nothing was measured yet: the free part reads nothing.
    QCOMPARE(label("lblSize"), QStringLiteral("1.50 MB/0.00 KB"));
    // The click tests the disabled button and the direct call tests the slot behind it. Both have
    // to refuse, since the slot can be reached without the button.
    button("btnStop")->click();
    m_dialog->on_btnStop_clicked();
    QCOMPARE(engineCalls("CCameraObject::stopRecording"), 0);

    // Past the fourth second, the button is enabled and the free space has been measured: the 100
    // GiB from init() appear as 100.00 GB.
    tickAt(6.2);
    QVERIFY(button("btnStop")->isEnabled());
    QCOMPARE(label("lblSize"), QStringLiteral("1.50 MB/100.00 GB"));
    // 3725.4 seconds are 3600 + 120 + 5, so one hour, two minutes and five seconds with the
    // fraction dropped.
    tickAt(3725.4);
    QCOMPARE(label("lblLength"), QStringLiteral("01:02:05"));
    // The shared start and stop entry takes the stop branch here, because a recording is running
    // and the gate is open.
    m_dialog->startOrStop();
    QCOMPARE(engineCalls("CCameraObject::stopRecording"), 1);
    QVERIFY(!RecordParameter::instance()->m_bRecording);
    QVERIFY(idleLayout());
}

void TstCameraDlg::lowDiskStopsBeforeStopIsOffered()
{
    startRecording();
    // Lowered only after the start, so that the recording begins with enough space and the
    // shortage is found by a tick.
    FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), 3 * kGiB);
    tickAt(1.3);
    // The recording is paused while the question is open. The answerer rejects that dialog, and
    // the recording then stops, although 1.3 seconds is too early for the stop button.
    QCOMPARE(engineCalls("CCameraObject::pause"), 1);
    QCOMPARE(askedInOrder(), QStringList { QStringLiteral("DlgRecingSizetip") });
    QCOMPARE(engineCalls("CCameraObject::stopRecording"), 1);
    QVERIFY(!RecordParameter::instance()->m_bRecording);
    QVERIFY(idleLayout());
}

void TstCameraDlg::lengthTimerStops_data()
{
    QTest::addColumn<bool>("task");
    QTest::addColumn<int>("stopsAt");
    QTest::newRow("length timer") << false << 10;
    // A task's own rule replaces the length timer's.
    QTest::newRow("task running") << true << 7;
}

void TstCameraDlg::lengthTimerStops()
{
    QFETCH(bool, task);
    QFETCH(int, stopsAt);
    RecordParameter* parameters = RecordParameter::instance();
    // The ten-second timer is on in both rows, so the task row shows that the task's seven seconds
    // win over it.
    parameters->setTimerDuration(QTime(0, 0, 10));
    parameters->setTimerEnable(true);
    if (task) {
        RecordInfo rule;
        rule.recwhat = 4;
        rule.stop = 2;
        rule.length = 7;
        // The rule reaches the task manager in its converted form, the way the running program is
        // told about a task, and the session is then marked as running one.
        TaskManage::instance()->sendPerformTaskRecInfo(TaskManage::convertRecInfo(rule));
        RecordingSession::instance()->startTask(rule.recwhat);
    }
    startRecording();
    QLabel* trayTime = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("SystemTrayMenu"))
            trayTime = widget->findChild<QLabel*>(QStringLiteral("lblDuration"));
    }
    QVERIFY(trayTime);
    // Starts at the fourth second, where stopping becomes possible, and runs past both limits.
    // With a limit of 10, the ticks 4 to 9 go on, 10 stops, and 11 and 12 show that no second stop
    // follows.
    for (int second = 4; second <= 12; ++second) {
        // Both texts are taken before the tick, to be compared with afterwards if that tick stops
        // the recording.
        const QString shown = label("lblLength");
        const QString trayShown = trayTime->text();
        tickAt(second);
        const bool stopped = second >= stopsAt;
        QCOMPARE(engineCalls("CCameraObject::stopRecording"), stopped ? 1 : 0);
        // The stopping tick and those after it leave the figures alone.
        if (stopped) {
            QCOMPARE(label("lblLength"), shown);
            QCOMPARE(trayTime->text(), trayShown);
        } else {
            // The tray shows the same time as the window, padded to two digits: second 7 reads
            // 00:00:07.
            QCOMPARE(trayTime->text(), QStringLiteral("00:00:%1").arg(second, 2, 10, QLatin1Char('0')));
        }
    }
}

void TstCameraDlg::finishGoesThroughPreview_data()
{
    // The last column is the number of requests to show the recordings window, given as one or
    // none; only a movie that was kept leads to one.
    QTest::addColumn<bool>("timer");
    QTest::addColumn<int>("previewAnswer");
    QTest::addColumn<bool>("historyShown");
    QTest::newRow("saved") << false << int(QDialog::Accepted) << true;
    QTest::newRow("not saved") << false << int(QDialog::Rejected) << false;
    // Saved without the preview: with no tray host to say where it went, the recordings window does.
    QTest::newRow("length timer") << true << int(QDialog::Accepted) << true;
}

void TstCameraDlg::finishGoesThroughPreview()
{
    QFETCH(bool, timer);
    QFETCH(int, previewAnswer);
    QFETCH(bool, historyShown);
    RecordParameter* parameters = RecordParameter::instance();
    // Five minutes is far beyond the tick at five seconds, so the timer is merely switched on and
    // the recording ends by the button in every row.
    parameters->setTimerDuration(QTime(0, 5, 0));
    parameters->setTimerEnable(timer);
    m_previewAnswer = previewAnswer;
    QSignalSpy history(SignalsTransfer::instance(), &SignalsTransfer::showHistory);
    bool hiddenDuringPreview = false;
    // Looks at the window while the dialog is open; by the time the dialog has been answered the
    // window is back.
    m_onAsk = [&](const RyModalRequest&) { hiddenDuringPreview = m_dialog->isHidden(); };
    startRecording();
    tickAt(5);
    button("btnStop")->click();
    finishFromEngine(false);
    QTRY_COMPARE(askedInOrder(), QStringList { QStringLiteral("DlgVideoClip") });
    QVERIFY(hiddenDuringPreview);
    QCOMPARE(history.count(), historyShown ? 1 : 0);
    QVERIFY(m_dialog->isVisible());
    // Hiding and showing again must not turn the recorder into a window that stays on top.
    QVERIFY(!m_dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!parameters->m_bPreviewing);
    // A length timer that does not repeat is used up.
    QVERIFY(!parameters->timerEnable());
}

void TstCameraDlg::unsavedMovieOffersFeedback()
{
    // Started as a task, so that the check below can tell whether a failed save ends the task as
    // well.
    RecordingSession::instance()->startTask(4);
    startRecording();
    tickAt(5);
    button("btnStop")->click();
    finishFromEngine(true);
    // The complete list is compared: the message comes once, and no preview is offered for a movie
    // that doesn't exist.
    QTRY_COMPARE(askedInOrder(), QStringList { kSaveFailed });
    QVERIFY(!TaskManage::instance()->m_bTaskRecording);
    QVERIFY(idleLayout());
}

void TstCameraDlg::recordingErrorStillPreviewsThePartialMovie()
{
    startRecording();
    // Two seconds in, before stop is offered, so the error has to end the recording regardless of
    // that gate.
    tickAt(2);
    CCameraCallback* callback = FakeEngine::instance().callbacks().camera;
    // As the engine reports a camera lost while recording: the movie is complete, then both events.
    FakeEngine::fireFromThread([callback] {
        // Both events leave the same thread one right after the other, so the finish may already
        // be waiting while the error message is open. The message still has to come first and the
        // preview second.
        callback->OnRecordingErrorOccurred();
        callback->OnFinishRecording(false);
    });
    QTRY_COMPARE(askedInOrder(), QStringList({ kRecordingFailed, QStringLiteral("DlgVideoClip") }));
    QVERIFY(!RecordParameter::instance()->m_bRecording);
    QVERIFY(idleLayout());
    // The window stays for another attempt; only the recording is over.
    QVERIFY(m_dialog->isVisible());
}

void TstCameraDlg::refusedRecordingSaysSo()
{
    // Any result other than 0 counts as a refusal by the engine.
    FakeEngine::instance().setResult(QStringLiteral("CCameraObject::startRecording"), 1);
    // Turned on before the window is opened, so that its timers follow the test's clock and fire
    // only when it is advanced.
    Clock::setVirtualTime(true);
    open(true);
    QVERIFY(ScreenRecorder::instance()->checkTempfilePath(nullptr));
    button("btnRec")->click();
    QCOMPARE(askedInOrder(), QStringList { kRecordingFailed });
    QVERIFY(!RecordParameter::instance()->m_bRecording);
    QVERIFY(idleLayout());
    // Past the first tick, and some after it: none of them may measure.
    Clock::advance(3000);
    // One more tick by hand, in case no timer was left to fire. Measuring would mean asking for
    // the size of a file that was never begun.
    tickAt(5);
    QCOMPARE(engineCalls("CCameraObject::fileSize"), 0);
}

void TstCameraDlg::closeWhileRecordingKeepsTheMovie_data()
{
    // Two and six seconds lie on either side of the point where stop is offered, since closing
    // must work in both cases.
    QTest::addColumn<bool>("escape");
    QTest::addColumn<double>("seconds");
    QTest::newRow("close at 2 s") << false << 2.0;
    QTest::newRow("close at 6 s") << false << 6.0;
    QTest::newRow("Escape at 2 s") << true << 2.0;
    QTest::newRow("Escape at 6 s") << true << 6.0;
}

void TstCameraDlg::closeWhileRecordingKeepsTheMovie()
{
    QFETCH(bool, escape);
    QFETCH(double, seconds);
    startRecording();
    // Set up before the window is closed, so that a signal sent too early is caught as well.
    QSignalSpy closes(m_dialog.data(), &CameraDlg::closes);
    tickAt(seconds);
    if (escape)
        QTest::keyClick(m_dialog, Qt::Key_Escape);
    else
        m_dialog->close();
    // Stopped whatever the gate, and the window waits for the movie.
    QCOMPARE(engineCalls("CCameraObject::stopRecording"), 1);
    // The signal would tell the rest of the program that the window is done, and the movie isn't
    // finished yet.
    QCOMPARE(closes.count(), 0);
    QVERIFY(m_dialog);

    // Notes whether the signal was still outstanding when the preview came up, which proves the
    // order of preview first and closing second.
    bool openDuringPreview = false;
    m_onAsk = [&](const RyModalRequest&) { openDuringPreview = closes.isEmpty(); };
    finishFromEngine(false);
    // Exactly one signal, although the window was first asked to close and then really closed
    // after the movie was finished.
    QTRY_COMPARE(closes.count(), 1);
    QVERIFY(openDuringPreview);
    QCOMPARE(askedInOrder(), QStringList { QStringLiteral("DlgVideoClip") });
    QCOMPARE(closes.first().value(0), QVariant(false));
    QVERIFY(!m_dialog->isVisible());
}

void TstCameraDlg::idleWindowClosesAtOnce()
{
    open(true);
    QSignalSpy closes(m_dialog.data(), &CameraDlg::closes);
    m_dialog->close();
    // With nothing to wait for, the signal comes during close() itself, so no waiting check is
    // needed.
    QCOMPARE(closes.count(), 1);
    QCOMPARE(engineCalls("CCameraObject::stopRecording"), 0);
}

void TstCameraDlg::pauseOnlyWhileRecording()
{
    open(true);
    // The call is open to shortcuts and menus at any time, so without a recording it must change
    // neither the engine nor the paused flag.
    m_dialog->pauseOrResume();
    QCOMPARE(engineCalls("CCameraObject::pause"), 0);
    QVERIFY(!RecordParameter::instance()->m_bPaused);

    // The overlay never pauses the screen recording it is shown in.
    RecordingSession::instance()->recordingStarted();
    // A second window beside the recorder, in overlay mode, while the session believes that a
    // recording is running.
    CameraDlg overlay(false, nullptr);
    overlay.pauseOrResume();
    QCOMPARE(engineCalls("CCameraObject::pause"), 0);
    // Ends the pretended recording, so that the click below starts a real one and isn't refused.
    RecordingSession::instance()->cameraFailed();

    button("btnRec")->click();
    tickAt(2);
    // The same call pauses and then resumes. After each one the engine, the shared flag and the
    // visible button have to agree, the button being the one for the opposite step.
    m_dialog->pauseOrResume();
    QCOMPARE(engineCalls("CCameraObject::pause"), 1);
    QVERIFY(RecordParameter::instance()->m_bPaused);
    QVERIFY(!button("btnResume")->isHidden());
    m_dialog->pauseOrResume();
    QCOMPARE(engineCalls("CCameraObject::resume"), 1);
    QVERIFY(!RecordParameter::instance()->m_bPaused);
    QVERIFY(!button("btnPause")->isHidden());
}

void TstCameraDlg::photosInOneSecondAreNumbered()
{
    open(true);
    // Each photo that is kept is announced once through this signal, so the spy holds the names in
    // the order they were taken.
    QSignalSpy added(SignalsTransfer::instance(), &SignalsTransfer::onAddHistoryFile);
    const QString folder = m_work.filePath(QStringLiteral("shots"));
    // With the clock held still, the photos get the same time in their names and must be told
    // apart by a number.
    Clock::setFixedNow(kMorning);
    m_dialog->snapshot();
    m_dialog->snapshot();
    // A photo already there keeps its name: the counter passes it.
    QFile taken(folder + QStringLiteral("/Camera_26-03-01_10-00-00(2).jpg"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    // Number 2 is taken by the file just made, so this photo gets 3 instead of overwriting it.
    m_dialog->snapshot();
    // A new second gives a new name, so the numbering starts over and no number is added.
    Clock::setFixedNow(kMorning.addSecs(1));
    m_dialog->snapshot();
    QStringList names;
    for (const QList<QVariant>& entry : added)
        names.append(QFileInfo(entry.value(0).value<HistoryFileUtils::HistoryFile>().filePath).fileName());
    QCOMPARE(names,
        QStringList({ "Camera_26-03-01_10-00-00.jpg", "Camera_26-03-01_10-00-00(1).jpg",
            "Camera_26-03-01_10-00-00(3).jpg", "Camera_26-03-01_10-00-01.jpg" }));
    const auto first = added.first().value(0).value<HistoryFileUtils::HistoryFile>();
    QCOMPARE(first.type, 0);
    // The size of the picture the fake engine supplies, written with an asterisk between width and
    // height.
    QCOMPARE(first.resolution, QStringLiteral("16*16"));
    QVERIFY(first.duration.isEmpty());
    QVERIFY(first.size.endsWith(QStringLiteral("KB")));
    // The busy flag has to be down again, or the next photo would be held back.
    QVERIFY(!m_dialog->isSanping());

    // A photo that fails adds nothing.
    FakeEngine::instance().setResult(QStringLiteral("CCameraObject::capturePhoto"), 1);
    m_dialog->snapshot();
    // Still the four from before: a failed photo isn't announced.
    QCOMPARE(added.count(), 4);
}

void TstCameraDlg::microphoneSwitch_data()
{
    // The on column is the state expected after the click and stored tells whether the setting was
    // written at all. The two differ in the last row.
    QTest::addColumn<int>("microphones");
    QTest::addColumn<int>("permission");
    QTest::addColumn<bool>("grantedInGuide");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("stored");
    QTest::newRow("granted") << 1 << int(Permission_Authorized) << false << true << true;
    QTest::newRow("granted in the guide") << 1 << int(Permission_NotDetermined) << true << true << true;
    // A refusal leaves the switch off and writes nothing, so the user's earlier choice isn't
    // replaced by it.
    QTest::newRow("refused") << 1 << int(Permission_Denied) << false << false << false;
    // The permission is there, so the choice is stored, but without a device the switch can't go
    // on.
    QTest::newRow("no microphone") << 0 << int(Permission_Authorized) << false << false << true;
}

void TstCameraDlg::microphoneSwitch()
{
    QFETCH(int, microphones);
    QFETCH(int, permission);
    QFETCH(bool, grantedInGuide);
    QFETCH(bool, on);
    QFETCH(bool, stored);
    FakeEngine& engine = FakeEngine::instance();
    if (microphones > 0)
        engine.setAudioCaptureDevices({ DeviceInfo { QStringLiteral("Headset"), QStringLiteral("fake_mic") } });
    engine.setResult(QStringLiteral("RequestPermissionMicrophone"), permission);
    // Grants the permission while the guide is open. The guide itself is answered as rejected, so
    // the switch goes on only if the permission is asked for again afterwards.
    m_onAsk = [&](const RyModalRequest& request) {
        if (grantedInGuide && request.dialogClass == QLatin1String("DlgSetPermissions"))
            engine.setResult(QStringLiteral("RequestPermissionMicrophone"), int(Permission_Authorized));
    };
    open(true);
    // Off at first in every row, because the settings were reset and hold no choice yet.
    QVERIFY(button("btnMic")->isHidden());
    button("btnMicOff")->click();
    // The two buttons are the two faces of one switch, so exactly one of them may show.
    QCOMPARE(!button("btnMic")->isHidden(), on);
    QCOMPARE(button("btnMicOff")->isHidden(), on);
    // The guide appears just when the permission isn't already given, even if it is granted there.
    QCOMPARE(askedInOrder().contains(QStringLiteral("DlgSetPermissions")), permission != Permission_Authorized);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("CameraMicEnable")).isValid(), stored);
    // The rest concerns recording with the microphone, which the refused and missing cases don't
    // reach.
    if (!on)
        return;

    // Recording takes the default microphone, whichever the hidden list shows.
    QVERIFY(ScreenRecorder::instance()->checkTempfilePath(nullptr));
    button("btnRec")->click();
    const QList<EngineCall> devices = engine.calls(QStringLiteral("CCameraObject::setAudioDevice"));
    // Set once for the recording, so no second call replaces the device afterwards.
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().args.value(0), QVariant(QStringLiteral("fake_mic")));
    // A new window starts with the microphone as it was left.
    delete m_dialog.data();
    open(true);
    QVERIFY(!button("btnMic")->isHidden());
}

QTEST_MAIN(TstCameraDlg)
#include "tst_cameradlg.moc"
