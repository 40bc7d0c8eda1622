#include "FakeEngine.h"
#include "PanelWorld.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "app-x11/RoadTestSupport.h"
#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/MainWindowBase.h"
#include "app/SystemStatusBar.h"
#include "capture/CameraDlg.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "platform/framework/SettingsKeys.h"
#include "platform/logging/Log.h"
#include "recorder/DlgLockWindow.h"
#include "recorder/RecordParameter.h"
#include "recorder/VideoRecCtlWdg.h"
#include "scheduler/TaskManage.h"

#include <QDialogButtonBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
const QDateTime kStart(QDate(2026, 3, 1), QTime(10, 0, 0));
// The wait before a command or a task starts its recording; a command that first changes the
// page, or a task, waits twice: once for the page, once for the start itself.
const int kStartDelayMs = 500;
const int kTwoDelaysMs = 2 * kStartDelayMs;
const QString kNoCamera
    = QStringLiteral("No camera devices detected. Please make sure your camera is connected and available.");
const QString kWebcamFailed
    = QStringLiteral("Webcam recording failed, (error code: 1001), you can click OK to give feedback on this issue.");
const QString kHotkeysOff = QStringLiteral("m_bHotkeyEable: false");

// What runs when a hotkey is pressed.
enum Target {
    ScreenRecording, // a screen recording with its control bar, five seconds in
    WebcamRecording, // the webcam recorder recording, five seconds in
    Idle, // the chooser, nothing open
};

// Why the hotkeys are not heard.
enum Gate {
    Open,
    HotkeysOff,
    Previewing,
};

// What stands in a task's way.
enum Blocker {
    Nothing,
    Recording,
    PreviewOpen,
};

// What happens around a webcam task.
enum WebcamCase {
    Records,
    NoCamera,
    LateTask,
    TempFolderRefused,
    RecorderClosedMeanwhile,
    CameraFails,
};

} // namespace

// Commands that do not come from the panel's buttons: the global hotkeys, the status menu and the
// scheduler's due tasks, routed to the control bar, the webcam recorder or the panel's start road.
class TstHotkeyDispatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hotkeyRoutes_data();
    void hotkeyRoutes();
    void webcamHotkey_data();
    void webcamHotkey();
    void webcamHotkeyClosesTheOverlayAnywhere_data();
    void webcamHotkeyClosesTheOverlayAnywhere();
    void statusMenuIgnoresTheHotkeyGate();
    void taskStarts_data();
    void taskStarts();
    void webcamTask_data();
    void webcamTask();
    void delayedStartsDieWithThePanel_data();
    void delayedStartsDieWithThePanel();

private:
    void build();
    MainWindow* panel() const { return m_frame->mainWindow(); }
    template <class T = QWidget> T* find(const char* name) const { return panelChild<T>(m_frame.get(), name); }
    void enterMode(const char* tile) { QTest::mouseClick(find(tile), Qt::LeftButton); }
    CameraDlg* webcamWindow() const { return m_frame->findChild<CameraDlg*>(); }
    // A screen recording whose Stop is offered.
    void startScreenRecording();
    // A webcam-only recording whose Stop is offered.
    void startWebcamRecording();
    void pressHotkey(int id);
    // A task of that kind fires, and reaches the panel that many seconds later.
    void fireTask(int kind, int lateSeconds);
    // What the dispatch set going: the engine operations that tell the targets apart and the
    // panel's visible changes.
    QStringList effects() const;
    bool startRoadRan() const;
    QStringList askedTexts() const;
    QString logged() const;

    QTemporaryDir m_work;
    std::unique_ptr<MainWindowBase> m_frame;
    QList<RyModalRequest> m_asked;
    // Answers message boxes; Ok unless set.
    std::function<int(const RyModalRequest&)> m_answer;
    int m_modeBefore = RecWhat_None;
};

void TstHotkeyDispatch::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
}

void TstHotkeyDispatch::init()
{
    const QString run
        = QStringLiteral("%1-%2").arg(QTest::currentTestFunction(), QString::fromLatin1(QTest::currentDataTag()));
    RySettings::setStorePath(m_work.filePath(run + QStringLiteral(".ini")));
    QFile::remove(RySettings::storePath());
    QVERIFY(SetLogfile(QFile::encodeName(m_work.filePath(run + QStringLiteral(".log"))).constData()));
    FakeEngine& engine = FakeEngine::instance();
    PanelWorld::readyToRecord(engine);
    engine.setCameraDevices({ DeviceInfo { QStringLiteral("Front camera"), QStringLiteral("cam0") } });
    engine.setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam0"));
    QDir(m_work.path()).mkpath(QStringLiteral("tmp"));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), m_work.filePath(QStringLiteral("out")));
    RySettings::setApplicationParam(SettingsKeys::kScreenshotsFolder, m_work.filePath(QStringLiteral("shots")));
    RySettings::setApplicationParam(QStringLiteral("CountDown"), false);
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), true);
    Clock::setVirtualTime(true);
    m_asked.clear();
    m_answer = nullptr;
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) {
        m_asked.append(request);
        int result = 0;
        if (request.kind == RyModalRequest::MessageBox)
            result = m_answer ? m_answer(request) : int(QDialogButtonBox::Ok);
        return std::optional<RyModalAnswer>(RyModalAnswer { result, {}, {} });
    });
}

void TstHotkeyDispatch::cleanup()
{
    m_frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetLogfile(nullptr);
    RyModalAnswerer::clearAnswerer();
    Clock::setFixedNow(std::nullopt);
    Clock::setVirtualTime(false);
}

void TstHotkeyDispatch::build()
{
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    QCoreApplication::processEvents();
}

void TstHotkeyDispatch::startScreenRecording()
{
    build();
    enterMode("frmChoseVideo");
    find<FfSwitchButton>("btnUseDisplay")->setBtnChecked(true);
    Clock::setFixedNow(kStart);
    panel()->onBtnRecClicked();
    Clock::advance(kStartDelayMs);
    QVERIFY(PanelWorld::recordingStarted());
    auto* bar = PanelWorld::topLevelOf<VideoRecCtlWdg>();
    QVERIFY(bar && bar->isVisible());
    Clock::setFixedNow(kStart.addSecs(5));
    QMetaObject::invokeMethod(bar, "onShowMessage");
}

void TstHotkeyDispatch::startWebcamRecording()
{
    build();
    enterMode("frmChoseWebCam");
    CameraDlg* recorder = webcamWindow();
    QVERIFY(recorder);
    recorder->on_btnRec_clicked();
    QVERIFY(RecordParameter::instance()->m_bRecording);
    FakeEngine::instance().setResult(QStringLiteral("CCameraObject::duration"), 5.0);
    recorder->onUpdateInfo();
}

void TstHotkeyDispatch::pressHotkey(int id)
{
    emit SignalsTransfer::instance()->hotKeyPressed(id);
    QCoreApplication::processEvents();
}

void TstHotkeyDispatch::fireTask(int kind, int lateSeconds)
{
    Clock::setFixedNow(kStart);
    RecordInfo record;
    record.recwhat = kind;
    TaskManage::instance()->sendPerformTaskRecInfo(TaskManage::convertRecInfo(record));
    Clock::setFixedNow(kStart.addSecs(lateSeconds));
    QCoreApplication::processEvents();
}

QStringList TstHotkeyDispatch::effects() const
{
    static const QStringList telling { QStringLiteral("CScreenRecoderObject::pause"),
        QStringLiteral("CScreenRecoderObject::stillPicture"), QStringLiteral("CScreenRecoderObject::release"),
        QStringLiteral("CScreenRecoderObject::start"), QStringLiteral("CCameraObject::pause"),
        QStringLiteral("CCameraObject::capturePhoto"), QStringLiteral("CCameraObject::stopRecording"),
        QStringLiteral("CreateImageCapture") };
    QStringList seen;
    for (const QString& call : FakeEngine::instance().callNames()) {
        if (telling.contains(call) && !seen.contains(call))
            seen.append(call);
    }
    if (auto* bar = PanelWorld::topLevelOf<VideoRecCtlWdg>(); bar && bar->isHidden())
        seen.append(QStringLiteral("bar hidden"));
    if (find<FfSwitchButton>("btnUseCamera")->isChecked())
        seen.append(QStringLiteral("webcam on"));
    if (panel()->currentMode() != m_modeBefore)
        seen.append(QStringLiteral("mode %1").arg(panel()->currentMode()));
    return seen;
}

bool TstHotkeyDispatch::startRoadRan() const
{
    const FakeEngine& engine = FakeEngine::instance();
    return engine.callCount(QStringLiteral("scVideoRecord")) + engine.callCount(QStringLiteral("scAudioRecord")) > 0;
}

QStringList TstHotkeyDispatch::askedTexts() const
{
    QStringList texts;
    for (const RyModalRequest& request : m_asked) {
        if (request.kind == RyModalRequest::MessageBox)
            texts.append(request.text);
    }
    return texts;
}

QString TstHotkeyDispatch::logged() const
{
    QFile log(m_work.filePath(
        QStringLiteral("%1-%2.log").arg(QTest::currentTestFunction(), QString::fromLatin1(QTest::currentDataTag()))));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void TstHotkeyDispatch::hotkeyRoutes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("gate");
    QTest::addColumn<QStringList>("expected");

    const QStringList none;
    QTest::newRow("0, screen") << 0 << int(ScreenRecording) << int(Open)
                               << QStringList { "CScreenRecoderObject::pause" };
    QTest::newRow("1, screen") << 1 << int(ScreenRecording) << int(Open)
                               << QStringList { "CScreenRecoderObject::release" };
    QTest::newRow("2, screen") << 2 << int(ScreenRecording) << int(Open)
                               << QStringList { "CScreenRecoderObject::stillPicture" };
    QTest::newRow("3, screen") << 3 << int(ScreenRecording) << int(Open) << QStringList { "webcam on" };
    QTest::newRow("4, screen") << 4 << int(ScreenRecording) << int(Open) << QStringList { "bar hidden" };

    QTest::newRow("0, webcam") << 0 << int(WebcamRecording) << int(Open) << QStringList { "CCameraObject::pause" };
    QTest::newRow("1, webcam") << 1 << int(WebcamRecording) << int(Open)
                               << QStringList { "CCameraObject::stopRecording" };
    QTest::newRow("2, webcam") << 2 << int(WebcamRecording) << int(Open)
                               << QStringList { "CCameraObject::capturePhoto" };
    QTest::newRow("3, webcam") << 3 << int(WebcamRecording) << int(Open) << none;
    QTest::newRow("4, webcam") << 4 << int(WebcamRecording) << int(Open) << none;

    QTest::newRow("0, idle") << 0 << int(Idle) << int(Open) << none;
    // Into the video mode, and the recording starts once the page has slid.
    QTest::newRow("1, idle") << 1 << int(Idle) << int(Open) << QStringList { "CScreenRecoderObject::start", "mode 1" };
    QTest::newRow("2, idle") << 2 << int(Idle) << int(Open) << QStringList { "CreateImageCapture" };
    QTest::newRow("3, idle") << 3 << int(Idle) << int(Open) << none;
    QTest::newRow("4, idle") << 4 << int(Idle) << int(Open) << none;
    QTest::newRow("unknown, screen") << 5 << int(ScreenRecording) << int(Open) << none;

    for (int id = 0; id <= 4; ++id) {
        QTest::addRow("%d, screen, hotkeys off", id) << id << int(ScreenRecording) << int(HotkeysOff) << none;
        QTest::addRow("%d, screen, preview open", id) << id << int(ScreenRecording) << int(Previewing) << none;
    }
    QTest::newRow("1, idle, hotkeys off") << 1 << int(Idle) << int(HotkeysOff) << none;
    QTest::newRow("2, webcam, preview open") << 2 << int(WebcamRecording) << int(Previewing) << none;
}

// Each hotkey goes to the control bar while a screen recording runs, else to the webcam recorder,
// else to the panel; while the hotkeys are off or a preview is open, a press is only logged.
void TstHotkeyDispatch::hotkeyRoutes()
{
    QFETCH(int, id);
    QFETCH(int, target);
    QFETCH(int, gate);
    QFETCH(QStringList, expected);

    if (target == ScreenRecording)
        startScreenRecording();
    else if (target == WebcamRecording)
        startWebcamRecording();
    else
        build();
    if (gate == HotkeysOff) {
        emit SignalsTransfer::instance()->hotKeyEnable(false);
        QCoreApplication::processEvents();
    } else if (gate == Previewing) {
        RecordingSession::instance()->previewOpened();
    }
    m_modeBefore = panel()->currentMode();
    FakeEngine::instance().clearCalls();
    pressHotkey(id);

    // A start comes only once both waits are over.
    Clock::advance(kTwoDelaysMs - 1);
    QVERIFY(!effects().contains(QStringLiteral("CScreenRecoderObject::start")));
    Clock::advance(1);
    QTRY_COMPARE(effects(), expected);
    QVERIFY(logged().contains(QStringLiteral("onHotKeyPressed:%1").arg(id)));
    QCOMPARE(logged().contains(kHotkeysOff), gate != Open);
    RecordingSession::instance()->previewClosed();
}

void TstHotkeyDispatch::webcamHotkey_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<bool>("screen");
    QTest::addColumn<bool>("webcamBefore");
    QTest::addColumn<bool>("webcamAfter");
    QTest::newRow("video, webcam off") << "frmChoseVideo" << true << false << true;
    QTest::newRow("video, webcam on") << "frmChoseVideo" << true << true << false;
    // Without the screen the webcam switch is disabled.
    QTest::newRow("video, screen off") << "frmChoseVideo" << false << false << false;
    QTest::newRow("audio") << "frmChoseAudio" << false << false << false;
    QTest::newRow("chooser") << "" << false << false << false;
}

// Hotkey 3 turns the webcam of a video recording on or off, through the switch, as a click would.
void TstHotkeyDispatch::webcamHotkey()
{
    QFETCH(QString, tile);
    QFETCH(bool, screen);
    QFETCH(bool, webcamBefore);
    QFETCH(bool, webcamAfter);
    build();
    if (!tile.isEmpty())
        enterMode(qPrintable(tile));
    auto* webcam = find<FfSwitchButton>("btnUseCamera");
    if (tile == QLatin1String("frmChoseVideo")) {
        find<FfSwitchButton>("btnUseDisplay")->setBtnChecked(screen);
        webcam->setBtnChecked(webcamBefore);
        QCOMPARE(webcam->isEnabled(), screen);
    }
    QCoreApplication::processEvents();

    pressHotkey(3);
    QCOMPARE(webcam->isChecked(), webcamAfter);
    QCOMPARE(RecordParameter::instance()->getCamerastream(), webcamAfter);
    QTRY_COMPARE(webcamWindow() != nullptr, webcamAfter);
}

void TstHotkeyDispatch::webcamHotkeyClosesTheOverlayAnywhere_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<bool>("home");
    QTest::addColumn<int>("mode");
    QTest::newRow("video recorder") << "frmChoseVideo" << false << int(RecWhat_Video);
    QTest::newRow("window recorder") << "frmChoseWindow" << false << int(RecWhat_Window);
    // Home chosen while the window picker was up: the picker's close brings the overlay back.
    QTest::newRow("home") << "frmChoseWindow" << true << int(RecWhat_None);
}

// The webcam switch is remembered, so the overlay comes back with its page; hotkey 3 takes it away
// again wherever the user is, as the switch does.
void TstHotkeyDispatch::webcamHotkeyClosesTheOverlayAnywhere()
{
    QFETCH(QString, tile);
    QFETCH(bool, home);
    QFETCH(int, mode);
    RySettings::setApplicationParam(SettingsKeys::kCameraEnable, true);
    build();
    enterMode(qPrintable(tile));
    if (QPointer<DlgLockWindow> picker = m_frame->findChild<DlgLockWindow*>()) {
        if (home)
            panel()->onShowHome();
        picker->reject();
        QTRY_VERIFY(!picker);
    }
    QCOMPARE(panel()->currentMode(), mode);
    QTRY_VERIFY(webcamWindow() && webcamWindow()->isVisible());

    pressHotkey(3);
    QTRY_VERIFY(!webcamWindow());
    QVERIFY(!find<FfSwitchButton>("btnUseCamera")->isChecked());
    QVERIFY(!RecordParameter::instance()->getCamerastream());
}

// The status menu's commands do what hotkeys 0, 2 and 4 do, also while the hotkeys are off; its
// show entry brings a hidden bar back.
void TstHotkeyDispatch::statusMenuIgnoresTheHotkeyGate()
{
    startScreenRecording();
    emit SignalsTransfer::instance()->hotKeyEnable(false);
    QCoreApplication::processEvents();
    SystemStatusBar* statusItem = SystemStatusBar::instance();
    auto* bar = PanelWorld::topLevelOf<VideoRecCtlWdg>();
    FakeEngine& engine = FakeEngine::instance();

    emit statusItem->sigPauseOrResume();
    QVERIFY(RecordParameter::instance()->m_bPaused);
    emit statusItem->sigPauseOrResume();
    QVERIFY(!RecordParameter::instance()->m_bPaused);
    QCOMPARE(engine.callCount(QStringLiteral("CScreenRecoderObject::resume")), 1);
    emit statusItem->sigSnap();
    QCOMPARE(engine.callCount(QStringLiteral("CScreenRecoderObject::stillPicture")), 1);
    emit statusItem->sigHide();
    QVERIFY(bar->isHidden());
    emit statusItem->sigHide();
    QVERIFY(bar->isVisible());
    emit statusItem->sigHide();
    emit statusItem->sigShowRecBar();
    QVERIFY(bar->isVisible());
    QVERIFY(!logged().contains(QStringLiteral("onHotKeyPressed")));
}

void TstHotkeyDispatch::taskStarts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tile");
    QTest::addColumn<int>("blocker");
    QTest::addColumn<int>("lateSeconds");
    QTest::addColumn<int>("modeAfter");
    QTest::addColumn<bool>("entersMode");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("logLine");

    const QString started;
    QTest::newRow("video from the chooser") << 1 << "" << int(Nothing) << 0 << 1 << true << true << started;
    QTest::newRow("audio from the chooser") << 2 << "" << int(Nothing) << 0 << 2 << true << true << started;
    QTest::newRow("audio in the audio mode")
        << 2 << "frmChoseAudio" << int(Nothing) << 0 << 2 << false << true << started;
    QTest::newRow("video in the audio mode")
        << 1 << "frmChoseAudio" << int(Nothing) << 0 << 1 << true << true << started;
    QTest::newRow("4 seconds late") << 1 << "" << int(Nothing) << 4 << 1 << true << true << started;
    QTest::newRow("5 seconds late") << 1 << "" << int(Nothing) << 5 << 1 << true << false << "Task start out of date";
    QTest::newRow("while recording") << 1 << "" << int(Recording) << 0 << 0 << false << false
                                     << "sendPerformTaskRecInfo isRecording:1,isPreviewing:0";
    QTest::newRow("while previewing") << 2 << "" << int(PreviewOpen) << 0 << 0 << false << false
                                      << "sendPerformTaskRecInfo isRecording:0,isPreviewing:1";
    QTest::newRow("window kind") << 3 << "" << int(Nothing) << 0 << 0 << false << false
                                 << "Task start failed: invalid record type";
    // The chooser is mode 0: the kind is refused before it could match the mode.
    QTest::newRow("kind 0 in the chooser")
        << 0 << "" << int(Nothing) << 0 << 0 << false << false << "Task start failed: invalid record type";
}

// A due video or audio task switches the panel to its mode when needed and starts the recording
// half a second later as a task; a blocked, late or unknown task starts nothing and says why.
void TstHotkeyDispatch::taskStarts()
{
    QFETCH(int, kind);
    QFETCH(QString, tile);
    QFETCH(int, blocker);
    QFETCH(int, lateSeconds);
    QFETCH(int, modeAfter);
    QFETCH(bool, entersMode);
    QFETCH(bool, starts);
    QFETCH(QString, logLine);

    build();
    if (!tile.isEmpty())
        enterMode(qPrintable(tile));
    TaskManage* tasks = TaskManage::instance();
    RecordingSession* session = RecordingSession::instance();
    if (blocker == Recording)
        session->recordingStarted();
    else if (blocker == PreviewOpen)
        session->previewOpened();
    QSignalSpy pageSlides(panel(), &MainWindow::inited);
    m_asked.clear();
    fireTask(kind, lateSeconds);

    QCOMPARE(panel()->currentMode(), modeAfter);
    QCOMPARE(pageSlides.count(), entersMode ? 1 : 0);
    // The start road runs after the first wait, the recording starts after the second.
    Clock::advance(kStartDelayMs - 1);
    QVERIFY(!startRoadRan());
    Clock::advance(kStartDelayMs);
    QVERIFY(!PanelWorld::recordingStarted());
    Clock::advance(1);
    if (starts) {
        QVERIFY(startRoadRan());
        QVERIFY(PanelWorld::recordingStarted());
        QVERIFY(tasks->m_bTaskRecording);
        // A task asks nothing: no reminder, no box.
        QVERIFY(m_asked.isEmpty());
    } else {
        QVERIFY(!startRoadRan());
        QVERIFY(!tasks->m_bTaskRecording);
        QVERIFY(m_asked.isEmpty());
        QVERIFY2(logged().contains(logLine), qPrintable(logged()));
    }
    session->previewClosed();
}

void TstHotkeyDispatch::webcamTask_data()
{
    QTest::addColumn<int>("condition");
    QTest::addColumn<bool>("recorderOpen");
    QTest::addColumn<bool>("records");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("logLine");

    const QStringList none;
    QTest::newRow("records") << int(Records) << true << true << none << QString();
    QTest::newRow("no camera") << int(NoCamera) << false << false << QStringList { kNoCamera }
                               << "camera task start failed: camera state failed";
    // The late task still opens the recorder, then stops there.
    QTest::newRow("late") << int(LateTask) << true << false << none << "Task start out of date";
    QTest::newRow("temporary folder refused")
        << int(TempFolderRefused) << true << false
        << QStringList { QStringLiteral(
               "To avoid system error and get a smooth recording, you need to make sure the temporary disk space is no less than 4GB. Please free up more space or change the temporary path.") }
        << "camera task start failed: the webcam recorder did not start";
    QTest::newRow("recorder closed meanwhile") << int(RecorderClosedMeanwhile) << false << false << none
                                               << "camera task start failed: the webcam recorder did not start";
    QTest::newRow("camera fails") << int(CameraFails) << true << false << QStringList { kWebcamFailed }
                                  << "camera task start failed: the webcam recorder did not start";
}

// A webcam task opens the webcam recorder and records with it half a second later. Whenever no
// webcam recording runs after that, the task is over: the next recording is not the task's.
void TstHotkeyDispatch::webcamTask()
{
    QFETCH(int, condition);
    QFETCH(bool, recorderOpen);
    QFETCH(bool, records);
    QFETCH(QStringList, boxes);
    QFETCH(QString, logLine);

    FakeEngine& engine = FakeEngine::instance();
    if (condition == NoCamera)
        engine.setCameraDevices({});
    if (condition == TempFolderRefused)
        engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 3 * PanelWorld::kGiB);
    if (condition == CameraFails)
        engine.setResult(QStringLiteral("CCameraObject::startRecording"), 1);
    // The space box: Cancel. The failure box: no feedback form.
    m_answer = [](const RyModalRequest&) { return int(QDialogButtonBox::Cancel); };
    build();
    fireTask(RecWhat_Camera, condition == LateTask ? 5 : 0);
    QCOMPARE(panel()->currentMode(), int(RecWhat_Camera));
    if (condition == RecorderClosedMeanwhile) {
        QVERIFY(webcamWindow());
        webcamWindow()->close();
    }
    Clock::advance(kStartDelayMs - 1);
    QCOMPARE(engine.callCount(QStringLiteral("CCameraObject::startRecording")), 0);
    Clock::advance(1);

    QCOMPARE(askedTexts(), boxes);
    QCOMPARE(webcamWindow() != nullptr, recorderOpen);
    QCOMPARE(
        engine.callCount(QStringLiteral("CCameraObject::startRecording")) > 0, records || condition == CameraFails);
    QCOMPARE(RecordParameter::instance()->m_bRecording, records);
    QCOMPARE(TaskManage::instance()->m_bTaskRecording, records);
    if (!logLine.isEmpty())
        QVERIFY2(logged().contains(logLine), qPrintable(logged()));
}

void TstHotkeyDispatch::delayedStartsDieWithThePanel_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("video task") << "video task";
    QTest::newRow("webcam task") << "webcam task";
    QTest::newRow("hotkey 1 in the chooser") << "hotkey";
}

// The half-second starts belong to the panel: once it is gone they do not run.
void TstHotkeyDispatch::delayedStartsDieWithThePanel()
{
    QFETCH(QString, command);
    build();
    if (command == QLatin1String("hotkey"))
        pressHotkey(1);
    else
        fireTask(command == QLatin1String("video task") ? RecWhat_Video : RecWhat_Camera, 0);
    QCOMPARE(panel()->currentMode(), command == QLatin1String("webcam task") ? 4 : 1);
    m_frame.reset();
    Clock::advance(kTwoDelaysMs);
    QVERIFY(!startRoadRan());
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CCameraObject::startRecording")), 0);
}

QTEST_MAIN(TstHotkeyDispatch)
#include "tst_hotkeydispatch.moc"
