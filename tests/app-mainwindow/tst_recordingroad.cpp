#include "FakeEngine.h"
#include "PanelWorld.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "SessionEnvironment.h"
#include "TestFiles.h"
#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/MainWindowBase.h"
#include "app/SystemStatusBar.h"
#include "capture/CameraDlg.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "preferences/MASShortcut.h"
#include "preferences/OptionDialog.h"
#include "preferences/ShortcutTool.h"
#include "recorder/DlgLockWindow.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "recorder/VideoRecCtlWdg.h"
#include "scheduler/TaskManage.h"
#include "support/FakeHotKeyBackend.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A preview starts its player once its window is on screen: the answered exec() shows nothing.
void showPreview(QWidget* preview)
{
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    // The first paint, then the loading it queues.
    QTest::qWait(50);
}
const QDateTime kStart(QDate(2026, 3, 1), QTime(10, 0, 0));
// The wait between the preparation and the start, and between a task's stop and its completion.
const int kStartDelayMs = 500;
const int kCompletionDelayMs = 500;
const int kCameraCloseRetryMs = 1000;
const QString kVideoTaskWarning = QStringLiteral(
    "The current video recording settings are invalid. It fails to start recording with Task Schedule. Please reconfigure!");
const QString kAudioTaskWarning = QStringLiteral(
    "The microphone and speaker for the current audio recording are not enabled. It fails to start recording with Task Schedule. Please reconfigure!");
const QString kStartFailed
    = QStringLiteral("Failed to start recording, (error code: 4001), you can click OK to give feedback on this issue.");
const QString kUnsaved = QStringLiteral("An unsaved recording was detected. Restore it now?");

// The start's conditions of one table row.
enum Condition {
    Plain,
    RemindOff,
    NoSource,
    AlreadyRecording,
    Previewing,
    TaskWithoutSource,
    TaskWithSource,
    SystemSoundOnlyWithoutPlugin,
    SystemSoundWithoutPluginMicOn,
    TempSpace3GiB,
    TempSpace5GiB,
    TempSpace9GiB,
};
} // namespace

// The road of one recording through the panel, with the fake engine: the checks before the start,
// the preparation and its undoing, the wait before the start, the bar's place, and the way back
// through the preview to the idle panel.
class TstRecordingRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startChecks_data();
    void startChecks();
    void closedWindowAsksReselectOrContinue_data();
    void closedWindowAsksReselectOrContinue();
    void windowPageNeedsAnX11Session_data();
    void windowPageNeedsAnX11Session();
    void failedPreparationComesBack();
    void stopWaitsForTheRecordingToRun();
    void startGivesUpWhenTheBarWentDuringTheWait();
    void barSitsBelowTheRegion();
    void stopRoadPreviewsAndComesBack_data();
    void stopRoadPreviewsAndComesBack();
    void lengthTimerWithoutRepeatIsSpent();
    void unsavedRecordingIsOfferedBeforeItGoes_data();
    void unsavedRecordingIsOfferedBeforeItGoes();
    void restoredMovieIsPreviewedAsAMovieInAnyMode();
    void screenAfterTheEndIsAsBeforeTheStart_data();
    void screenAfterTheEndIsAsBeforeTheStart();
    void dialogsOfTheRoadAreModal_data();
    void dialogsOfTheRoadAreModal();
    void escapeOnTheReminderTurnsTheStartDown();
    void secondStartLeavesARecordingAlone_data();
    void secondStartLeavesARecordingAlone();
    void preferencesClosingKeepsTheRecordingsHotkeys();

private:
    void build();
    // The panel in the video mode with the screen switched on.
    void buildInScreenMode();
    // A movie at path that the last run left unsaved.
    static void leaveUnsavedMovie(const QString& path);
    MainWindow* panel() const { return m_frame->mainWindow(); }
    template <class T = QWidget> T* find(const char* name) const
    {
        T* widget = m_frame->findChild<T*>(QLatin1String(name));
        return widget ? widget : panel()->findChild<T*>(QLatin1String(name));
    }
    void enterMode(const char* tile) { QTest::mouseClick(find(tile), Qt::LeftButton); }
    void setSource(const char* name, bool on);
    // Clicks the record button and lets the wait before the start pass.
    void clickRecord();
    // What the engine would have written by the stop: the fake one writes nothing, and a stop
    // without a file previews nothing.
    static void writeRecording();
    // A due task of the panel's mode is accepted; its own start waits half a second.
    void acceptTask();
    // Lets the bar tick at that many seconds after the start, so that its Stop is offered.
    void tickAt(int seconds);
    QStringList askedTexts() const;
    QStringList askedDialogs() const;
    // The mode, and whether the webcam overlay and the region box are on the screen.
    QString screenState() const;

    QTemporaryDir m_work;
    std::unique_ptr<MainWindowBase> m_frame;
    QList<RyModalRequest> m_asked;
    // Answers by request; the default answers Ok, OK on the hotkey reminder, or 0 for other dialogs.
    std::function<int(const RyModalRequest&)> m_answer;
    // A dialog of this class runs its own loop instead, where m_closeModal ends it after noting
    // the active modal widget's class ("none" without one) in m_activeModal.
    QString m_runModally;
    std::function<void(QDialog*)> m_closeModal;
    QStringList m_activeModal;
};

void TstRecordingRoad::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
}

void TstRecordingRoad::init()
{
    RySettings::setStorePath(m_work.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
    QFile::remove(RySettings::storePath());
    FakeEngine& engine = FakeEngine::instance();
    PanelWorld::readyToRecord(engine);
    QDir(m_work.path()).mkpath(QStringLiteral("tmp"));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), m_work.filePath(QStringLiteral("out")));
    RySettings::setApplicationParam(QStringLiteral("CountDown"), false);
    // The reminder shows only where a test asks for it.
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), true);
    Clock::setVirtualTime(true);
    m_asked.clear();
    m_answer = nullptr;
    m_runModally.clear();
    m_closeModal = [](QDialog* dialog) { dialog->reject(); };
    m_activeModal.clear();
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        m_asked.append(request);
        if (request.kind == RyModalRequest::Dialog && request.dialogClass == m_runModally) {
            QTimer::singleShot(0, request.dialog, [this, dialog = request.dialog] {
                const QWidget* modal = QApplication::activeModalWidget();
                m_activeModal << (modal ? modal->metaObject()->className() : "none");
                m_closeModal(qobject_cast<QDialog*>(dialog));
            });
            return std::nullopt;
        }
        int result = request.kind == RyModalRequest::MessageBox ? int(QDialogButtonBox::Ok) : 0;
        if (request.dialogClass == QLatin1String("DlgHotKeyMessage"))
            result = QDialog::Accepted;
        if (m_answer)
            result = m_answer(request);
        return RyModalAnswer { result, {}, {} };
    });
}

void TstRecordingRoad::cleanup()
{
    m_frame.reset();
    RyModalAnswerer::clearAnswerer();
    Clock::setFixedNow(std::nullopt);
    Clock::setVirtualTime(false);
}

void TstRecordingRoad::build()
{
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    QCoreApplication::processEvents();
}

void TstRecordingRoad::buildInScreenMode()
{
    build();
    enterMode("frmChoseVideo");
    setSource("btnUseDisplay", true);
}

void TstRecordingRoad::leaveUnsavedMovie(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    testfiles::writeFile(path, "left unsaved");
    RySettings::setApplicationParam(QStringLiteral("outputVideo"), path);
}

void TstRecordingRoad::setSource(const char* name, bool on)
{
    FfSwitchButton* source = find<FfSwitchButton>(name);
    source->setBtnChecked(on);
    QCOMPARE(source->isChecked(), on);
}

void TstRecordingRoad::acceptTask()
{
    Clock::setFixedNow(kStart);
    RecordInfo record;
    record.recwhat = panel()->currentMode();
    TaskManage::instance()->sendPerformTaskRecInfo(TaskManage::convertRecInfo(record));
    QCoreApplication::processEvents();
    QVERIFY(TaskManage::instance()->m_bTaskRecording);
}

void TstRecordingRoad::clickRecord()
{
    Clock::setFixedNow(kStart);
    panel()->onBtnRecClicked();
    Clock::advance(kStartDelayMs);
}

void TstRecordingRoad::writeRecording()
{
    testfiles::writeFile(ScreenRecorder::instance()->getTmpFilePath(), "recorded");
}

void TstRecordingRoad::tickAt(int seconds)
{
    Clock::setFixedNow(kStart.addSecs(seconds));
    QVERIFY(PanelWorld::topLevelOf<VideoRecCtlWdg>());
    QMetaObject::invokeMethod(PanelWorld::topLevelOf<VideoRecCtlWdg>(), "onShowMessage");
}

QStringList TstRecordingRoad::askedTexts() const
{
    QStringList texts;
    for (const RyModalRequest& request : m_asked) {
        if (request.kind == RyModalRequest::MessageBox)
            texts.append(request.text);
    }
    return texts;
}

QStringList TstRecordingRoad::askedDialogs() const
{
    QStringList classes;
    for (const RyModalRequest& request : m_asked) {
        if (request.kind == RyModalRequest::Dialog)
            classes.append(request.dialogClass);
    }
    return classes;
}

QString TstRecordingRoad::screenState() const
{
    const auto* overlay = m_frame->findChild<CameraDlg*>();
    return QStringLiteral("mode %1, overlay %2, region box %3")
        .arg(panel()->currentMode())
        .arg(overlay && overlay->isVisible() ? "on" : "off")
        .arg(FakeEngine::instance().liveObjects(QStringLiteral("CScreenCropBoxObject")) > 0 ? "on" : "off");
}

void TstRecordingRoad::startChecks_data()
{
    QTest::addColumn<int>("condition");
    QTest::addColumn<bool>("audioMode");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("reminder");

    const QStringList none;
    QTest::newRow("screen") << int(Plain) << false << true << none << true;
    QTest::newRow("reminder switched off") << int(RemindOff) << false << true << none << false;
    QTest::newRow("no source") << int(NoSource) << false << false << none << false;
    QTest::newRow("already recording") << int(AlreadyRecording) << false << false << none << false;
    QTest::newRow("preview open") << int(Previewing) << false << false << none << false;
    QTest::newRow("task, video without source")
        << int(TaskWithoutSource) << false << false << QStringList { kVideoTaskWarning } << false;
    QTest::newRow("task, audio without source")
        << int(TaskWithoutSource) << true << false << QStringList { kAudioTaskWarning } << false;
    QTest::newRow("task with a source") << int(TaskWithSource) << false << true << none << false;
    QTest::newRow("system sound only, plug-in gone")
        << int(SystemSoundOnlyWithoutPlugin) << true << false
        << QStringList { QStringLiteral(
               "System sound cannot be recorded and no other source is on. Please turn on a source to record.") }
        << false;
    QTest::newRow("plug-in gone, microphone on") << int(SystemSoundWithoutPluginMicOn) << true << true << none << true;
    QTest::newRow("3 GiB free: refused")
        << int(TempSpace3GiB) << false << false
        << QStringList { QStringLiteral(
               "To avoid system error and get a smooth recording, you need to make sure the temporary disk space is no less than 4GB. Please free up more space or change the temporary path.") }
        << true;
    QTest::newRow("5 GiB free: warned")
        << int(TempSpace5GiB) << false << true
        << QStringList { QStringLiteral(
               "To ensure a long-term recording and system running normally, you need to make sure the temporary disk space is no less than 8GB. Please free up more space or change the temporary path.") }
        << true;
    QTest::newRow("9 GiB free") << int(TempSpace9GiB) << false << true << none << true;
}

// Each refusal leaves no bar and no recording flag, clears the task flag and gives the status menu
// back; each start records with the bar shown beside the region.
void TstRecordingRoad::startChecks()
{
    QFETCH(int, condition);
    QFETCH(bool, audioMode);
    QFETCH(bool, starts);
    QFETCH(QStringList, boxes);
    QFETCH(bool, reminder);

    FakeEngine& engine = FakeEngine::instance();
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), condition == RemindOff);
    build();
    enterMode(audioMode ? "frmChoseAudio" : "frmChoseVideo");
    RecordParameter* parameters = RecordParameter::instance();
    setSource("btnUseAudio", false);
    setSource("btnUseMic", false);
    if (!audioMode)
        setSource("btnUseDisplay", condition != NoSource && condition != TaskWithoutSource);
    switch (condition) {
    case AlreadyRecording:
        RecordingSession::instance()->recordingStarted();
        break;
    case Previewing:
        RecordingSession::instance()->previewOpened();
        break;
    case TaskWithoutSource:
    case TaskWithSource:
        acceptTask();
        break;
    case SystemSoundOnlyWithoutPlugin:
    case SystemSoundWithoutPluginMicOn:
        setSource("btnUseAudio", true);
        setSource("btnUseMic", condition == SystemSoundWithoutPluginMicOn);
        engine.setResult(QStringLiteral("CheckVirtualAudioDriver"), 1);
        break;
    case TempSpace3GiB:
        engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 3 * PanelWorld::kGiB);
        break;
    case TempSpace5GiB:
        engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 5 * PanelWorld::kGiB);
        break;
    case TempSpace9GiB:
        engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 9 * PanelWorld::kGiB);
        break;
    default:
        break;
    }
    // Space boxes: Cancel ("Cancel", or "Continue" when the space only may hurt).
    m_answer = [](const RyModalRequest& request) {
        if (request.kind != RyModalRequest::MessageBox)
            return request.dialogClass == QLatin1String("DlgHotKeyMessage") ? int(QDialog::Accepted) : 0;
        return request.text.contains(QLatin1String("temporary disk space")) ? int(QDialogButtonBox::Cancel)
                                                                            : int(QDialogButtonBox::Ok);
    };
    m_asked.clear();
    const bool wasRecording = parameters->m_bRecording;
    clickRecord();

    QCOMPARE(askedTexts(), boxes);
    QCOMPARE(askedDialogs().contains(QStringLiteral("DlgHotKeyMessage")), reminder);
    QCOMPARE(PanelWorld::recordingStarted(), starts);
    QCOMPARE(bool(PanelWorld::topLevelOf<VideoRecCtlWdg>()), starts);
    QCOMPARE(TaskManage::instance()->m_bTaskRecording, starts && condition == TaskWithSource);
    QCOMPARE(parameters->m_bRecording, starts || wasRecording);
    if (starts) {
        QVERIFY(!m_frame->isVisible());
        QVERIFY(!find<QAction>("actionOptions")->isEnabled());
        QCOMPARE(PanelWorld::topLevelOf<VideoRecCtlWdg>()->isVisible(), true);
    } else {
        QVERIFY(m_frame->isVisible());
    }
    if (condition == SystemSoundOnlyWithoutPlugin || condition == SystemSoundWithoutPluginMicOn) {
        QVERIFY(!parameters->getSysAudioEnable());
        QVERIFY(!find<FfSwitchButton>("btnUseAudio")->isChecked());
        QVERIFY(!find("lblAudioNotUse")->isHidden());
    }
    RecordingSession::instance()->previewClosed();
}

void TstRecordingRoad::closedWindowAsksReselectOrContinue_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("starts");
    QTest::newRow("Re-select") << int(QDialogButtonBox::Ok) << false;
    QTest::newRow("Continue") << int(QDialogButtonBox::Cancel) << true;
}

// Window mode whose chosen window has gone: the list empties and the screen takes its place; Continue
// records the screen, Re-select gives up.
void TstRecordingRoad::closedWindowAsksReselectOrContinue()
{
    QFETCH(int, answer);
    QFETCH(bool, starts);
    build();
    enterMode("frmChoseWindow");
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setWindowList({ 4242 });
    parameters->setWindowRecord(true);
    m_answer
        = [answer](const RyModalRequest& request) { return request.kind == RyModalRequest::MessageBox ? answer : 0; };
    m_asked.clear();
    clickRecord();

    QCOMPARE(askedTexts(),
        QStringList { QStringLiteral(
            "If there is no valid window to record, please click Re-select to choose a valid window. Click Continue, the recording will start with the default settings.") });
    QCOMPARE(m_asked.first().buttonTexts.value(QDialogButtonBox::Ok), QStringLiteral("Re-select"));
    QCOMPARE(m_asked.first().buttonTexts.value(QDialogButtonBox::Cancel), QStringLiteral("Continue"));
    QVERIFY(parameters->getWindowList().isEmpty());
    QVERIFY(!parameters->isWindowRecord());
    QVERIFY(parameters->getVideoEnable());
    QCOMPARE(PanelWorld::recordingStarted(), starts);
    QCOMPARE(parameters->m_bRecording, starts);
}

void TstRecordingRoad::windowPageNeedsAnX11Session_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<bool>("portal");
    QTest::newRow("X11") << int(SessionEnvironment::X11) << false;
    QTest::newRow("Wayland display") << int(SessionEnvironment::WaylandDisplay) << true;
    QTest::newRow("Wayland session type") << int(SessionEnvironment::WaylandSessionType) << true;
    QTest::newRow("Wayland, screen from XWayland") << int(SessionEnvironment::WaylandCapturingX11) << false;
}

// The record button on the Window Recorder page with no window chosen: on X11 the user is asked to
// choose one; where the screen comes through the portal no window can be chosen, and the start is
// refused with the reason, with nothing recorded.
void TstRecordingRoad::windowPageNeedsAnX11Session()
{
    QFETCH(int, session);
    QFETCH(bool, portal);
    const SessionEnvironment environment { SessionEnvironment::Kind(session) };
    build();
    enterMode("frmChoseWindow");
    // Re-select on the X11 question: neither row starts anything.
    m_asked.clear();
    clickRecord();

    const QString reselect = QStringLiteral(
        "If there is no valid window to record, please click Re-select to choose a valid window. Click Continue, the recording will start with the default settings.");
    QCOMPARE(askedTexts(), QStringList { portal ? DlgLockWindow::windowModesNeedX11() : reselect });
    QVERIFY(!PanelWorld::recordingStarted());
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scVideoRecord")), 0);
    QVERIFY(!RecordParameter::instance()->m_bRecording);
}

// The engine refuses the recorder: 4001, and everything the preparation took away comes back.
void TstRecordingRoad::failedPreparationComesBack()
{
    FakeEngine::instance().setFactoryFails(QStringLiteral("scVideoRecord"));
    buildInScreenMode();
    m_asked.clear();
    clickRecord();

    QCOMPARE(askedTexts(), QStringList { kStartFailed });
    QCOMPARE(m_asked.first().buttons, int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    QTRY_VERIFY(!PanelWorld::topLevelOf<VideoRecCtlWdg>());
    QVERIFY(m_frame->isVisible());
    QVERIFY(find<QAction>("actionOptions")->isEnabled());
    QVERIFY(!RecordParameter::instance()->m_bRecording);
    // The region box is back on the screen.
    QVERIFY(FakeEngine::instance().liveObjects(QStringLiteral("CScreenCropBoxObject")) > 0);
}

// Hotkey 1 (or the status menu) during the wait before the start neither stops nor breaks the
// recording; once Stop is offered, it stops.
void TstRecordingRoad::stopWaitsForTheRecordingToRun()
{
    buildInScreenMode();
    QSignalSpy stops(SignalsTransfer::instance(), &SignalsTransfer::dealRecordStopUI);
    Clock::singleShot(100, panel(), [this] { panel()->startOrStop(); });
    clickRecord();

    QVERIFY(PanelWorld::recordingStarted());
    QCOMPARE(stops.count(), 0);
    QVERIFY(RecordParameter::instance()->m_bRecording);
    panel()->startOrStop();
    QCOMPARE(stops.count(), 0);
    tickAt(5);
    panel()->startOrStop();
    QCOMPARE(stops.count(), 1);
}

// Something ends the bar while the start waits: the start does not go on.
void TstRecordingRoad::startGivesUpWhenTheBarWentDuringTheWait()
{
    buildInScreenMode();
    Clock::singleShot(100, panel(), [] { delete PanelWorld::topLevelOf<VideoRecCtlWdg>(); });
    clickRecord();
    QVERIFY(!PanelWorld::recordingStarted());
    QVERIFY(!PanelWorld::topLevelOf<VideoRecCtlWdg>());
}

// The bar goes right-aligned below the recorded region on the screen.
void TstRecordingRoad::barSitsBelowTheRegion()
{
    buildInScreenMode();
    find<QSpinBox>("editWidth")->setValue(640);
    find<QSpinBox>("editHeight")->setValue(480);
    RecordParameter::instance()->setVideoRect(QRect(100, 100, 640, 480));
    clickRecord();
    VideoRecCtlWdg* bar = PanelWorld::topLevelOf<VideoRecCtlWdg>();
    QVERIFY(bar);
    const QRect region = RecordParameter::instance()->getVideoRect();
    QCOMPARE(bar->geometry().topLeft(), QPoint(region.right() - bar->width(), region.bottom() + 5));
}

void TstRecordingRoad::stopRoadPreviewsAndComesBack_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("directSave");
    QTest::addColumn<QStringList>("hubOrder");
    const QStringList historyFirst { "showHistory", "recordStop" };
    // Without a tray host to say where the recording went, the recordings window does, once the
    // stop road has set the completion action on its way.
    const QStringList historyAfter { "recordStop", "showHistory" };
    QTest::newRow("by hand") << "" << false << historyFirst;
    QTest::newRow("automatic save") << "AutoSave" << true << historyFirst;
    QTest::newRow("length timer") << "TimerEnable" << true << historyAfter;
    QTest::newRow("task") << "task" << true << historyAfter;
}

// After the stop: the bar goes, the preview runs (saving at once for automatic saves, timers and
// tasks), the recordings dialog shows the saved recording, the panel comes back, and a task's
// completion follows half a second later.
void TstRecordingRoad::stopRoadPreviewsAndComesBack()
{
    QFETCH(QString, driver);
    QFETCH(bool, directSave);
    QFETCH(QStringList, hubOrder);
    if (driver == QLatin1String("AutoSave") || driver == QLatin1String("TimerEnable"))
        RySettings::setApplicationParam(driver, true);
    RySettings::setApplicationParam(QStringLiteral("TimerRepeat"), true);
    buildInScreenMode();
    if (driver == QLatin1String("task"))
        acceptTask();
    clickRecord();
    QVERIFY(PanelWorld::recordingStarted());
    writeRecording();

    QStringList hubSignals;
    QObject receiver;
    SignalsTransfer* hub = SignalsTransfer::instance();
    connect(hub, &SignalsTransfer::showHistory, &receiver, [&] { hubSignals << QStringLiteral("showHistory"); });
    connect(hub, &SignalsTransfer::recordStop, &receiver, [&] { hubSignals << QStringLiteral("recordStop"); });
    bool frameHiddenDuringPreview = false;
    m_answer = [&](const RyModalRequest& request) {
        if (request.dialogClass != QLatin1String("DlgVideoClip"))
            return 0;
        frameHiddenDuringPreview = !m_frame->isVisible();
        // A direct save starts by itself, shortly after; no player comes.
        if (!directSave)
            showPreview(request.dialog);
        return int(QDialog::Accepted);
    };
    tickAt(5);
    panel()->startOrStop();
    QTRY_VERIFY(askedDialogs().contains(QStringLiteral("DlgVideoClip")));
    QVERIFY(frameHiddenDuringPreview);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CreateAVPlayer")), directSave ? 0 : 1);
    QTRY_VERIFY(!PanelWorld::topLevelOf<VideoRecCtlWdg>());
    QTRY_COMPARE(hubSignals, hubOrder);
    QVERIFY(m_frame->isVisible());
    QVERIFY(find<QAction>("actionOptions")->isEnabled());
    QCOMPARE(ScreenRecorder::instance()->getNoChangeTmpFilePath(), ScreenRecorder::instance()->getTmpFilePath());
    if (driver == QLatin1String("task")) {
        Clock::advance(kCompletionDelayMs - 1);
        QVERIFY(TaskManage::instance()->m_bTaskRecording);
        Clock::advance(1);
        QVERIFY(!TaskManage::instance()->m_bTaskRecording);
    }
}

// A length timer without repeat is spent by the recording it timed, also for the next run: the
// length menu, last opened while the timer was on, must not store it again when the program ends.
void TstRecordingRoad::lengthTimerWithoutRepeatIsSpent()
{
    RySettings::setApplicationParam(QStringLiteral("TimerEnable"), true);
    RySettings::setApplicationParam(QStringLiteral("TimerRepeat"), false);
    buildInScreenMode();
    QTimer::singleShot(0, this, [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape); });
    find<QPushButton>("btnTimeDuration")->click();
    QVERIFY(RecordParameter::instance()->timerEnable());
    clickRecord();
    writeRecording();
    tickAt(5);
    panel()->startOrStop();
    QTRY_VERIFY(askedDialogs().contains(QStringLiteral("DlgVideoClip")));
    QTRY_VERIFY(!RecordParameter::instance()->timerEnable());

    m_frame.reset();
    QCOMPARE(RySettings::applicationParam(QStringLiteral("TimerEnable")).toBool(), false);
    RecordParameter::release();
    QVERIFY(!RecordParameter::instance()->timerEnable());
}

void TstRecordingRoad::unsavedRecordingIsOfferedBeforeItGoes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("keptAndStarted");
    QTest::newRow("Yes: preview, no start") << int(QDialogButtonBox::Yes) << false;
    QTest::newRow("No: it goes, the start goes on") << int(QDialogButtonBox::No) << true;
}

// A recording left in the temporary folder is offered at the next start before the folder is
// emptied: Yes previews it and starts nothing, No lets it go.
void TstRecordingRoad::unsavedRecordingIsOfferedBeforeItGoes()
{
    QFETCH(int, answer);
    QFETCH(bool, keptAndStarted);
    buildInScreenMode();
    leaveUnsavedMovie(Utils::getRecorderTmpRoot() + QStringLiteral("/.VuviroVudorave.mp4"));
    m_answer
        = [answer](const RyModalRequest& request) { return request.kind == RyModalRequest::MessageBox ? answer : 0; };
    m_asked.clear();
    clickRecord();
    QCOMPARE(askedTexts(), QStringList { kUnsaved });
    QCOMPARE(askedDialogs().contains(QStringLiteral("DlgVideoClip")), !keptAndStarted);
    QCOMPARE(PanelWorld::recordingStarted(), keptAndStarted);
    QCOMPARE(RecordParameter::instance()->m_bRecording, keptAndStarted);
}

// A movie left unsaved is previewed and named as a picture recording even when the panel shows the
// audio mode; the mode's own flags come back afterwards.
void TstRecordingRoad::restoredMovieIsPreviewedAsAMovieInAnyMode()
{
    build();
    enterMode("frmChoseAudio");
    leaveUnsavedMovie(m_work.filePath(QStringLiteral("left/.VuviroVudorave.mp4")));
    RecordParameter* parameters = RecordParameter::instance();
    bool pictureDuringPreview = false;
    m_answer = [&](const RyModalRequest& request) {
        if (request.kind == RyModalRequest::MessageBox)
            return int(QDialogButtonBox::Yes);
        pictureDuringPreview = parameters->isWindowRecord() && !parameters->isOnlyRecordCamera();
        showPreview(request.dialog);
        return 0;
    };
    QVERIFY(m_frame->checkUnSaveFile());
    QVERIFY(pictureDuringPreview);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CreateAVPlayer")), 1);
    QVERIFY(!parameters->isVideoContent());
    QVERIFY(!parameters->isWindowRecord());
    QVERIFY(m_frame->isVisible());
}

void TstRecordingRoad::screenAfterTheEndIsAsBeforeTheStart_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("pageBefore");
    QTest::addColumn<QString>("screen");
    const QString video = QStringLiteral("mode 1, overlay on, region box on");
    QTest::newRow("stop by hand") << "hand"
                                  << "frmChoseVideo" << video;
    QTest::newRow("length timer") << "length"
                                  << "frmChoseVideo" << video;
    QTest::newRow("engine error") << "error"
                                  << "frmChoseVideo" << video;
    QTest::newRow("task from the chooser") << "task"
                                           << ""
                                           << "mode 0, overlay off, region box off";
    QTest::newRow("task from the sound page") << "task"
                                              << "frmChoseAudio"
                                              << "mode 2, overlay off, region box off";
    QTest::newRow("task on the video page") << "task"
                                            << "frmChoseVideo" << video;
}

// However a screen recording with the webcam ends, the panel's page with its webcam overlay and
// region box, or without them, is what it was before the start: a task that switched the page
// gives it back.
void TstRecordingRoad::screenAfterTheEndIsAsBeforeTheStart()
{
    QFETCH(QString, end);
    QFETCH(QString, pageBefore);
    QFETCH(QString, screen);
    FakeEngine::instance().setCameraDevices({ DeviceInfo { QStringLiteral("Front camera"), QStringLiteral("cam0") } });
    FakeEngine::instance().setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam0"));
    RySettings::setApplicationParam(QStringLiteral("CameraEnable"), true);
    RySettings::setApplicationParam(QStringLiteral("VideoEnable"), true);
    if (end == QLatin1String("length")) {
        RySettings::setApplicationParam(QStringLiteral("TimerEnable"), true);
        RySettings::setApplicationParam(QStringLiteral("TimerRepeat"), true);
        RySettings::setApplicationParam(QStringLiteral("TimerDuration"), QTime(0, 0, 4));
    }
    build();
    if (!pageBefore.isEmpty())
        enterMode(qPrintable(pageBefore));
    if (pageBefore == QLatin1String("frmChoseVideo")) {
        setSource("btnUseDisplay", true);
        setSource("btnUseCamera", true);
    }
    QCoreApplication::processEvents();
    QCOMPARE(screenState(), screen);

    if (end == QLatin1String("task")) {
        Clock::setFixedNow(kStart);
        RecordInfo record;
        record.recwhat = RecWhat_Video;
        record.stop = 2;
        record.length = 4;
        TaskManage::instance()->sendPerformTaskRecInfo(TaskManage::convertRecInfo(record));
        QCoreApplication::processEvents();
        // One wait for the page, one for the start.
        Clock::advance(2 * kStartDelayMs);
        QVERIFY(PanelWorld::recordingStarted());
        QVERIFY(find<FfSwitchButton>("btnUseCamera")->isChecked());
    } else {
        clickRecord();
        QVERIFY(PanelWorld::recordingStarted());
    }
    writeRecording();
    tickAt(5);
    if (end == QLatin1String("hand"))
        panel()->startOrStop();
    else if (end == QLatin1String("error"))
        emit SignalsTransfer::instance()->recordErrorOccur(1);
    QTRY_VERIFY(askedDialogs().contains(QStringLiteral("DlgVideoClip")));
    QTRY_VERIFY(!PanelWorld::topLevelOf<VideoRecCtlWdg>());
    Clock::advance(kCompletionDelayMs);
    QTRY_VERIFY(!TaskManage::instance()->m_bTaskRecording);
    // The webcam overlay waits for the recordings dialog to go, and tries again a second later.
    Clock::advance(kCameraCloseRetryMs);
    QTRY_COMPARE(screenState(), screen);
    QVERIFY(m_frame->isVisible());
}

void TstRecordingRoad::dialogsOfTheRoadAreModal_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("preferences") << "OptionDialog";
    QTest::newRow("hotkey reminder") << "DlgHotKeyMessage";
    QTest::newRow("preview after the stop") << "DlgVideoClip";
    QTest::newRow("preview of a restored recording") << "restored";
}

// Each dialog that the road runs in a loop of its own holds the program's other windows back
// while it is up.
void TstRecordingRoad::dialogsOfTheRoadAreModal()
{
    QFETCH(QString, dialog);
    const bool restored = dialog == QLatin1String("restored");
    m_runModally = restored ? QStringLiteral("DlgVideoClip") : dialog;
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), dialog != QLatin1String("DlgHotKeyMessage"));
    m_closeModal = [this](QDialog* open) { open->done(m_runModally == "DlgHotKeyMessage" ? QDialog::Accepted : 0); };
    buildInScreenMode();
    if (dialog == QLatin1String("OptionDialog")) {
        panel()->onOptionDlgShow(SettingPage_Record);
    } else if (restored) {
        leaveUnsavedMovie(m_work.filePath(QStringLiteral("left/.VuviroVudorave.mp4")));
        m_answer = [](const RyModalRequest&) { return int(QDialogButtonBox::Yes); };
        QVERIFY(m_frame->checkUnSaveFile());
    } else {
        clickRecord();
        QVERIFY(PanelWorld::recordingStarted());
        if (dialog == QLatin1String("DlgVideoClip")) {
            writeRecording();
            tickAt(5);
            panel()->startOrStop();
        }
    }
    QTRY_COMPARE(m_activeModal, QStringList { m_runModally });
}

// Escape on the reminder turns the start down, where OK goes on to the recording.
void TstRecordingRoad::escapeOnTheReminderTurnsTheStartDown()
{
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), false);
    buildInScreenMode();
    m_runModally = QStringLiteral("DlgHotKeyMessage");
    m_closeModal = [](QDialog* reminder) { QTest::keyClick(reminder, Qt::Key_Escape); };
    clickRecord();
    QCOMPARE(m_activeModal.size(), 1);
    QVERIFY(!PanelWorld::recordingStarted());
    QVERIFY(!PanelWorld::topLevelOf<VideoRecCtlWdg>());
    QVERIFY(!RecordParameter::instance()->m_bRecording);
    QVERIFY(m_frame->isVisible());

    m_closeModal
        = [](QDialog* reminder) { QTest::mouseClick(reminder->findChild<QPushButton*>("btnOK"), Qt::LeftButton); };
    clickRecord();
    QCOMPARE(m_activeModal.size(), 2);
    QVERIFY(PanelWorld::recordingStarted());
}

void TstRecordingRoad::secondStartLeavesARecordingAlone_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("frameShown");
    QTest::newRow("idle, hidden") << "hidden" << true;
    QTest::newRow("idle, shown") << "shown" << true;
    QTest::newRow("recording") << "recording" << false;
}

// A second start of the program brings the idle panel forward; during a recording the frame
// stays hidden, or it would be recorded, and the bar stays where it is.
void TstRecordingRoad::secondStartLeavesARecordingAlone()
{
    QFETCH(QString, state);
    QFETCH(bool, frameShown);
    buildInScreenMode();
    if (state == QLatin1String("hidden"))
        m_frame->hide();
    if (state == QLatin1String("recording")) {
        clickRecord();
        QVERIFY(PanelWorld::recordingStarted());
    }
    const QString screen = screenState();
    VideoRecCtlWdg* bar = PanelWorld::topLevelOf<VideoRecCtlWdg>();
    const QRect barPlace = bar ? bar->geometry() : QRect();

    m_frame->onReopenRequested();
    QCoreApplication::processEvents();

    QCOMPARE(m_frame->isVisible(), frameShown);
    QCOMPARE(screenState(), screen);
    if (bar) {
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->geometry(), barPlace);
    }
}

// A recording started from the status menu while the preferences window is open: the window
// closes, and its hotkeys go with it, but the recording's reminder still holds all five.
void TstRecordingRoad::preferencesClosingKeepsTheRecordingsHotkeys()
{
    auto* backend = new FakeHotKeyBackend;
    HotKeyBackend::setInstance(std::unique_ptr<HotKeyBackend>(backend));
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), false);
    buildInScreenMode();
    QCOMPARE(backend->grabs.size(), 5);
    m_runModally = QStringLiteral("OptionDialog");
    m_closeModal = [backend](QDialog*) {
        QCOMPARE(backend->grabs.size(), 5);
        emit SystemStatusBar::instance()->sigStartOrStop();
    };
    panel()->onOptionDlgShow(SettingPage_Hotkey);
    Clock::advance(kStartDelayMs);

    QCOMPARE(m_activeModal, QStringList { "OptionDialog" });
    QVERIFY(PanelWorld::recordingStarted());
    QVERIFY(!m_frame->findChild<OptionDialog*>());
    QCOMPARE(backend->grabs.size(), 5);
    QCOMPARE(MASShortcut::registeredUserDefaultsHotKeys().size(), size_t(5));
    m_frame.reset();
    QVERIFY(backend->grabs.isEmpty());
    HotKeyBackend::setInstance(nullptr);
}

QTEST_MAIN(TstRecordingRoad)
#include "tst_recordingroad.moc"
