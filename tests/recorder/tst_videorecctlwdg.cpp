/*
 * Qt Test cases for VideoRecCtlWdg, the control bar of a running recording, with a fake engine, a
 * fake host and a clock set by the test. startBar() begins a recording at kStart; tickAt() then
 * moves the clock and calls the bar's tick slot, so recorded seconds pass without waiting. Results
 * are read from the bar's widgets, the engine's call counts and m_stops, which counts
 * dealRecordStopUI. Answerer replies to the dialogs, which would otherwise block the run. init()
 * prepares engine, settings and session before startBar(), and cleanup() deletes the bar before it
 * releases the session.
 */
#include "FakeRecordingHost.h"
#include "RecorderTestSupport.h"
#include "app/SystemStatusBar.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "recorder/DlgRecingSizetip.h"
#include "recorder/VideoRecCtlWdg.h"
#include "scheduler/TaskManage.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
const qint64 kGiB = 1024LL * 1024 * 1024;
// Expected values such as the snapshot names with 26-03-01_10-00-03 are derived from this moment.
const QDateTime kStart(QDate(2026, 3, 1), QTime(10, 0, 0));

// Answers message boxes with Ok, folder choosers with the next folder, and the low-disk tip with
// the next tip answer; keeps what was asked. onAsk runs first, as a user's action during the box would.
struct Answerer {
    QList<RyModalRequest> asked;
    QStringList folders;
    QList<int> tipAnswers;
    std::function<void(const RyModalRequest&)> onAsk;

    // The installed lambda keeps a pointer to this object, so the Answerer must stay at its
    // address while it is in use, as a member of the test class does.
    void install()
    {
        RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
            // Recorded before onAsk runs, so the request is kept even when onAsk deletes the
            // widget that asked.
            asked.append(request);
            if (onAsk)
                onAsk(request);
            RyModalAnswer answer;
            if (request.kind == RyModalRequest::MessageBox) {
                answer.result = int(QDialogButtonBox::Ok);
            } else if (request.kind == RyModalRequest::OpenDirectory) {
                // An empty queue or an empty string plays a cancelled chooser, with result 0; a
                // folder gives result 1 and is used up by the request.
                answer.text = folders.isEmpty() ? QString() : folders.takeFirst();
                answer.result = answer.text.isEmpty() ? 0 : 1;
            } else {
                // Without a prepared answer the tip is cancelled with 0.
                answer.result = tipAnswers.isEmpty() ? 0 : tipAnswers.takeFirst();
            }
            return answer;
        });
    }

    // Leaves out choosers and tips, so a test can count the messages shown to the user.
    QList<RyModalRequest> boxes() const
    {
        QList<RyModalRequest> found;
        for (const RyModalRequest& request : asked) {
            if (request.kind == RyModalRequest::MessageBox)
                found.append(request);
        }
        return found;
    }
};

// How many times the engine's recorder had been released when the watched widget hid: a picture
// taken after the bar hides, before the screen below redraws, shows the bar.
struct HideWatcher : QObject {
    // -1 until the first hide; later hides do not overwrite the number.
    int releasesAtHide = -1;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && releasesAtHide < 0)
            releasesAtHide = FakeEngine::instance().callCount(QStringLiteral("CScreenRecoderObject::release"));
        // The event is just observed; returning true would keep it from the widget.
        return false;
    }
};

// Searches the whole widget tree below parent and gives nullptr when nothing matches. Callers use
// the result unchecked, so the name has to be the object name set in the widget.
template <class Widget> Widget* child(QWidget* parent, const char* name)
{
    return parent->findChild<Widget*>(QString::fromLatin1(name));
}
} // namespace

class TstVideoRecCtlWdg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stopIsOfferedFromTheFourthSecond();
    void pauseKeepsTheSecondsRecorded();
    void nothingPausesBeforeTheStart();
    void engineErrorReportsAndStops_data();
    void engineErrorReportsAndStops();
    void sizeLabelShowsRecordedAndFree();
    void audioOnlyRecordingHasNoPicturesOrDrawing();
    void gifLimitStopsAtOnce();
    void lengthTimerStopsOnItsSecond();
    void taskRuleReplacesTheLengthTimer();
    void escapeEndsDrawingBeforeItStops();
    void twoStillsInOneSecondBothReachTheList();
    void lowDiskPausesAndStopsWhenStopIsOffered();
    void lowDiskTipPinsTheRecordingOnce();
    void barDeletedDuringItsBoxesIsLeftAlone();

private:
    // A bar recording from kStart with the fake engine.
    VideoRecCtlWdg* startBar();
    // One tick of the bar at that many milliseconds after the start.
    void tickAt(qint64 msAfterStart);
    QString lengthText() const { return child<QLabel>(m_bar, "lblLength")->text(); }
    QAbstractButton* button(const char* name) const { return child<QAbstractButton>(m_bar, name); }
    int recorderReleases() const
    {
        return FakeEngine::instance().callCount(QStringLiteral("CScreenRecoderObject::release"));
    }

    QTemporaryDir m_work;
    // The session is given a pointer to this host, so the host lives as long as the test object,
    // and cleanup() releases the session after each test.
    FakeRecordingHost m_host;
    Answerer m_answerer;
    // Turns null by itself when the bar is deleted, whether by the test or during a dialog, so
    // barDeletedDuringItsBoxesIsLeftAlone() can check for it.
    QPointer<VideoRecCtlWdg> m_bar;
    // Made anew in init(), so the count starts at 0 in each test.
    std::unique_ptr<QSignalSpy> m_stops;
};

void TstVideoRecCtlWdg::initTestCase()
{
    // A failure here makes QtTest skip the test functions, which all need the folder.
    QVERIFY(m_work.isValid());
}

void TstVideoRecCtlWdg::init()
{
    resetRecorderWorld(m_work);
    // A fresh Answerer drops the queues, the recorded requests and the onAsk of the test before.
    m_answerer = Answerer();
    m_answerer.install();
    setTwoDisplays();
    FakeEngine& engine = FakeEngine::instance();
    engine.setCodecs(OutputVideo_MP4, { RP_H264 }, { AudioCodec_AAC });
    engine.setCodecs(OutputVideo_GIF, { RP_GIFCodec }, {});
    // Plenty of space, so that the low-disk tip stays away unless a test lowers this value.
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 100 * kGiB);
    QDir(m_work.path()).mkpath(QStringLiteral("tmp"));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("Path/ScreenshotsFolder"), m_work.filePath(QStringLiteral("shots")));
    RecordParameter::instance()->setVideoEnable(true);
    RecordParameter::instance()->setVideoRect(QRect(0, 0, 640, 480));
    // Released first, so that instance() builds a new session; host and stop rule then have to be
    // set on it again.
    RecordingSession::release();
    RecordingSession::instance()->setHost(&m_host);
    RecordingSession::instance()->setTaskStopRule(
        [](qint64 seconds) { return TaskManage::instance()->needStopRecord(seconds); });
    m_stops = std::make_unique<QSignalSpy>(SignalsTransfer::instance(), &SignalsTransfer::dealRecordStopUI);
}

void TstVideoRecCtlWdg::cleanup()
{
    // Deleting a null pointer does nothing, so a test may have removed the bar itself. The bar
    // goes first, while the session and the recorder's world still exist.
    delete m_bar.data();
    m_stops.reset();
    Clock::setFixedNow(std::nullopt);
    RecordingSession::release();
    resetRecorderWorld(m_work);
    // The QTemporaryDir object serves the next test too, so the folder is emptied by removing it
    // and creating it again under the same path.
    QDir(m_work.path()).removeRecursively();
    QDir().mkpath(m_work.path());
}

// Returns nullptr when a step fails, which callers turn into a test failure with QVERIFY. The
// clock is fixed first so that the recording starts exactly at kStart, and the temporary path is
// checked before initRecord(). If initRecord() fails, m_bar stays set and cleanup() deletes it.
VideoRecCtlWdg* TstVideoRecCtlWdg::startBar()
{
    Clock::setFixedNow(kStart);
    if (!ScreenRecorder::instance()->checkTempfilePath(nullptr))
        return nullptr;
    m_bar = new VideoRecCtlWdg;
    if (!m_bar->initRecord())
        return nullptr;
    m_bar->start();
    m_bar->show();
    return m_bar;
}

// The offset counts from kStart, not from the previous tick, so a test can jump ahead. The slot is
// invoked by name and, on the same thread, runs before invokeMethod() returns, so its effects can
// be checked at once. m_bar must not be null.
void TstVideoRecCtlWdg::tickAt(qint64 msAfterStart)
{
    Clock::setFixedNow(kStart.addMSecs(msAfterStart));
    QMetaObject::invokeMethod(m_bar, "onShowMessage");
}

void TstVideoRecCtlWdg::stopIsOfferedFromTheFourthSecond()
{
    QVERIFY(startBar());
    HideWatcher watcher;
    m_bar->installEventFilter(&watcher);
    // Whole seconds count: 3900 ms is still second 3. Until second 4 the button is disabled, and
    // neither the slot nor Escape may stop the recording.
    for (const qint64 ms : { 1000, 2000, 3900 }) {
        tickAt(ms);
        QVERIFY(!button("btnStop")->isEnabled());
        m_bar->onBtnStopClicked();
        QTest::keyClick(m_bar, Qt::Key_Escape);
        QVERIFY(RecordParameter::instance()->m_bRecording);
    }
    QCOMPARE(m_stops->count(), 0);
    QCOMPARE(recorderReleases(), 0);

    tickAt(4000);
    QVERIFY(button("btnStop")->isEnabled());
    button("btnStop")->click();
    // The click has already stopped the recording, so the slot and Escape must add neither a stop
    // signal nor a second release.
    m_bar->onBtnStopClicked();
    QTest::keyClick(m_bar, Qt::Key_Escape);
    QCOMPARE(m_stops->count(), 1);
    QCOMPARE(recorderReleases(), 1);
    QVERIFY(!RecordParameter::instance()->m_bRecording);
    QVERIFY(m_bar->isHidden());
    // 1 means the recorder was already released when the bar hid; 0 would mean that the bar
    // disappeared while recording was still on.
    QCOMPARE(watcher.releasesAtHide, 1);
    QVERIFY(RecordParameter::instance()->m_bBarHidden);
}

void TstVideoRecCtlWdg::pauseKeepsTheSecondsRecorded()
{
    QVERIFY(startBar());
    tickAt(7600);
    Clock::setFixedNow(kStart.addMSecs(7600));
    button("btnPause")->click();
    QVERIFY(RecordParameter::instance()->m_bPaused);
    QVERIFY(button("btnPause")->isHidden());
    QVERIFY(!button("btnResume")->isHidden());
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CScreenRecoderObject::pause")), 1);

    // Ten paused seconds do not count; the fraction of the paused second is dropped.
    Clock::setFixedNow(kStart.addMSecs(17600));
    m_bar->pauseOrResume();
    QVERIFY(!RecordParameter::instance()->m_bPaused);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CScreenRecoderObject::resume")), 1);
    tickAt(17600);
    // At the pause 7600 ms counted as 7 seconds, and the resume at 17600 goes on from there, so no
    // new second has passed yet.
    QCOMPARE(lengthText(), QStringLiteral("00:00:07"));
    // 3100 ms after the resume add 3 seconds: 7 + 3 = 10.
    tickAt(20700);
    QCOMPARE(lengthText(), QStringLiteral("00:00:10"));
    // 3661 seconds after the resume: 7 + 3661 = 3668 seconds, which is 1 hour, 1 minute and 8
    // seconds.
    tickAt(17600 + 3600 * 1000 + 61 * 1000);
    QCOMPARE(lengthText(), QStringLiteral("01:01:08"));
}

void TstVideoRecCtlWdg::nothingPausesBeforeTheStart()
{
    Clock::setFixedNow(kStart);
    QVERIFY(ScreenRecorder::instance()->checkTempfilePath(nullptr));
    m_bar = new VideoRecCtlWdg;
    QVERIFY(m_bar->initRecord());
    // A hotkey or the tray during the wait before the start.
    m_bar->pauseOrResume();
    // A pause before the start must neither mark the recording as paused nor reach the engine, and
    // the length still counts from start().
    QVERIFY(!RecordParameter::instance()->m_bPaused);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CScreenRecoderObject::pause")), 0);
    m_bar->start();
    tickAt(5000);
    QCOMPARE(lengthText(), QStringLiteral("00:00:05"));
}

void TstVideoRecCtlWdg::engineErrorReportsAndStops_data()
{
    // code is the number the engine reports, codeText the one shown to the user. Numbers the bar
    // does not know, whether too large like 12 or negative like -3, share one text and the code
    // 3001.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("codeText");
    QTest::newRow("file writing") << 2 << "File writing failed!"
                                  << "3002";
    QTest::newRow("microphone") << 5 << "Microphone interruption!"
                                << "2001";
    QTest::newRow("window closed") << 4 << "The selected window is closed!"
                                   << "3005";
    QTest::newRow("unknown number") << 12 << "Unknown error!"
                                    << "3001";
    QTest::newRow("negative number") << -3 << "Unknown error!"
                                     << "3001";
}

void TstVideoRecCtlWdg::engineErrorReportsAndStops()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, codeText);
    QVERIFY(startBar());
    HideWatcher watcher;
    m_bar->installEventFilter(&watcher);
    tickAt(1000);
    Clock::setFixedNow(kStart.addMSecs(2000));
    // From an engine thread, as the engine reports it.
    FakeEngine::fireFromThread([code] { emit SignalsTransfer::instance()->recordErrorOccur(code); });

    // Before the fourth second, and still the recording goes on to the preview.
    QTRY_COMPARE(m_stops->count(), 1);
    const QList<RyModalRequest> boxes = m_answerer.boxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text,
        QStringLiteral("Recording is interrupted. %1 You can preview and save the recorded content (error code: %2).")
            .arg(message, codeText));
    QVERIFY(!boxes.first().text.contains(QStringLiteral("3003")));
    QVERIFY(!RecordParameter::instance()->m_bRecording);
    QVERIFY(m_bar->isHidden());
    QVERIFY(recorderReleases() >= 1);
    QCOMPARE(watcher.releasesAtHide, 1);
    // Lets events still in the queue run, so that a second stop caused by the same error would be
    // counted below.
    QTest::qWait(20);
    QCOMPARE(m_stops->count(), 1);
}

void TstVideoRecCtlWdg::sizeLabelShowsRecordedAndFree()
{
    QVERIFY(startBar());
    // 1572864 bytes are 1.5 x 1024 x 1024, shown as 1.50 MB; the free space below is 100 GiB plus
    // half a GiB, shown as 100.50 GB.
    FakeEngine::instance().setResult(QStringLiteral("GetFileSize"), qint64(1572864));
    FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), 100 * kGiB + 512 * 1024 * 1024);
    tickAt(2000);
    // The recorded size is there on the first tick, while the free space still reads zero; by the
    // sixth second it is filled in.
    QCOMPARE(child<QLabel>(m_bar, "lblSize")->text(), QStringLiteral("1.50 MB/0.00 KB"));
    tickAt(6000);
    QCOMPARE(child<QLabel>(m_bar, "lblSize")->text(), QStringLiteral("1.50 MB/100.50 GB"));
    QCOMPARE(lengthText(), QStringLiteral("00:00:06"));
}

void TstVideoRecCtlWdg::audioOnlyRecordingHasNoPicturesOrDrawing()
{
    // Has to be set before startBar(), as it decides whether the audio or the video recorder is
    // started.
    RecordParameter::instance()->setVideoEnable(false);
    FakeEngine::instance().setResult(QStringLiteral("CAudioRecoderObject::size"), qint64(3 * 1024 * 1024));
    QVERIFY(startBar());
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scAudioRecord")), 1);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scVideoRecord")), 0);
    QVERIFY(!button("btnSnapshot")->isEnabled());
    QVERIFY(!button("btnEdit")->isEnabled());
    tickAt(2000);
    // The recorded size comes from the audio recorder here, 3 x 1024 x 1024 bytes; startsWith()
    // leaves the free space out of the check.
    QVERIFY(child<QLabel>(m_bar, "lblSize")->text().startsWith(QStringLiteral("3.00 MB/")));
}

void TstVideoRecCtlWdg::gifLimitStopsAtOnce()
{
    // Chosen before startBar(), so that the recording itself and its file suffix are GIF.
    RecordParameter::instance()->setUsedVideoFmt(RP_GIF);
    QVERIFY(startBar());
    QCOMPARE(Utils::getFileSuffix(), QStringLiteral("gif"));
    tickAt(1000);
    QCOMPARE(m_stops->count(), 0);
    // 1.5 GiB of 640 x 480 frames: the limit, reached while Stop is not yet offered.
    FakeEngine::instance().setResult(QStringLiteral("CScreenRecoderObject::size"), qint64(5243));
    // For GIF the size is taken as a number of frames. At one byte a pixel a frame is 640 x 480 =
    // 307200 bytes, and 1.5 GiB / 307200 = 5242.88, so 5243 is the first whole number over the
    // limit.
    tickAt(2000);
    QCOMPARE(m_stops->count(), 1);
    QVERIFY(!RecordParameter::instance()->m_bRecording);
    // A late tick after the stop must not signal it again, and the limit is reached without a
    // message box.
    tickAt(3000);
    QCOMPARE(m_stops->count(), 1);
    QVERIFY(m_answerer.boxes().isEmpty());
}

void TstVideoRecCtlWdg::lengthTimerStopsOnItsSecond()
{
    RecordParameter::instance()->setTimerDuration(QTime(0, 0, 10));
    RecordParameter::instance()->setTimerEnable(true);
    QVERIFY(startBar());
    // 9900 ms is still second 9; the timer compares whole seconds, so the stop comes with the
    // first tick in second 10.
    tickAt(9900);
    QCOMPARE(m_stops->count(), 0);
    tickAt(10050);
    QCOMPARE(lengthText(), QStringLiteral("00:00:10"));
    QCOMPARE(m_stops->count(), 1);
}

void TstVideoRecCtlWdg::taskRuleReplacesTheLengthTimer()
{
    RecordParameter::instance()->setTimerDuration(QTime(0, 0, 10));
    RecordParameter::instance()->setTimerEnable(true);
    // The task has to be running before the bar starts. From then on the rule set in init() is
    // asked, and the 10 second timer, still enabled, is passed over at second 12.
    RecordingSession::instance()->startTask(1);
    QVERIFY(TaskManage::instance()->m_bTaskRecording);
    QVERIFY(startBar());
    // The task decides alone: its rule says go on.
    tickAt(12000);
    QCOMPARE(m_stops->count(), 0);
    QVERIFY(RecordParameter::instance()->m_bRecording);
}

void TstVideoRecCtlWdg::escapeEndsDrawingBeforeItStops()
{
    QVERIFY(startBar());
    // At 5 seconds Stop is already offered, so if the first Escape does not stop the recording,
    // the open drawing palette is the reason and not the four second wait.
    tickAt(5000);
    QVERIFY(button("btnStop")->isEnabled());
    button("btnEdit")->click();
    QWidget* palette = child<QWidget>(m_bar, "frameEdit");
    QVERIFY(!palette->isHidden());
    QCOMPARE(m_bar->height(), 170);

    child<QAbstractButton>(palette, "btnRect")->click();
    FakeEngine& engine = FakeEngine::instance();
    QCOMPARE(engine.calls(QStringLiteral("CScreenCanvasObject::start")).size(), 1);
    QCOMPARE(engine.calls(QStringLiteral("CScreenCanvasObject::start")).first().args.first().toInt(), 1);
    // Hiding the bar is blocked while drawing and allowed again once Escape has ended it.
    QVERIFY(!button("btnHide")->isEnabled());

    QTest::keyClick(m_bar, Qt::Key_Escape);
    QCOMPARE(engine.callCount(QStringLiteral("CScreenCanvasObject::stop")), 1);
    QVERIFY(palette->isHidden());
    QCOMPARE(m_bar->height(), 44);
    QVERIFY(button("btnHide")->isEnabled());
    QCOMPARE(m_stops->count(), 0);
    // The tool is unchecked along with the canvas, so the palette does not claim an active tool
    // when it is opened again.
    QVERIFY(!child<QAbstractButton>(palette, "btnRect")->isChecked());

    QTest::keyClick(m_bar, Qt::Key_Escape);
    QCOMPARE(m_stops->count(), 1);
}

void TstVideoRecCtlWdg::twoStillsInOneSecondBothReachTheList()
{
    QVERIFY(startBar());
    QSignalSpy added(SignalsTransfer::instance(), &SignalsTransfer::onAddHistoryFile);
    // The clock stands still for both stills, so they get the same time in their names and the
    // second one needs the (1) to keep the first from being overwritten.
    Clock::setFixedNow(kStart.addMSecs(3000));
    button("btnSnapshot")->click();
    m_bar->onSnapshot();
    QCOMPARE(added.count(), 2);
    const auto first = added.at(0).first().value<HistoryFileUtils::HistoryFile>();
    const auto second = added.at(1).first().value<HistoryFileUtils::HistoryFile>();
    QCOMPARE(QFileInfo(first.filePath).fileName(), QStringLiteral("Snapshot_26-03-01_10-00-03.png"));
    QCOMPARE(QFileInfo(second.filePath).fileName(), QStringLiteral("Snapshot_26-03-01_10-00-03(1).png"));
    QCOMPARE(first.type, 0);

    // The stills fly in without holding the bar, which may go at once.
    QVERIFY(m_bar->findChildren<QDialog*>().size() >= 2);
    delete m_bar.data();
    // Runs the events left over by the stills after the bar is gone; anything that still used the
    // bar would show here.
    QTest::qWait(50);
}

void TstVideoRecCtlWdg::lowDiskPausesAndStopsWhenStopIsOffered()
{
    FakeEngine& engine = FakeEngine::instance();
    QVERIFY(startBar());
    // Short of space at the first measurement: paused behind the tip, which the user cancels.
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 3 * kGiB);
    tickAt(1000);
    QCOMPARE(engine.callCount(QStringLiteral("CScreenRecoderObject::pause")), 1);
    // No tip answer is queued, so Answerer cancels the tip with 0.
    QCOMPARE(m_answerer.asked.last().dialogClass, QStringLiteral("DlgRecingSizetip"));
    // Stop is not offered yet, so the recording stays paused.
    QCOMPARE(m_stops->count(), 0);
    QVERIFY(RecordParameter::instance()->m_bPaused);
    // The tip must be gone after its answer and not linger as a child of the bar.
    QVERIFY(m_bar->findChildren<DlgRecingSizetip*>().isEmpty());

    Clock::setFixedNow(kStart.addMSecs(1000));
    // Resumed with 1 second recorded, so the tick at 6000 counts 1 + 5 = 6 seconds. Space is still
    // short, but now Stop is offered, and the recording ends instead of staying paused.
    m_bar->pauseOrResume();
    tickAt(6000);
    QCOMPARE(m_stops->count(), 1);
    QVERIFY(!RecordParameter::instance()->m_bRecording);
}

void TstVideoRecCtlWdg::lowDiskTipPinsTheRecordingOnce()
{
    QVERIFY(startBar());
    ScreenRecorder* recorder = ScreenRecorder::instance();
    const QString recording = recorder->getTmpFilePath();
    QVERIFY(recording.endsWith(QStringLiteral(".mp4")));
    const QString first = m_work.filePath(QStringLiteral("v1"));
    const QString second = m_work.filePath(QStringLiteral("v2"));
    // One entry for each click below; the empty first one plays a cancelled chooser.
    m_answerer.folders = QStringList { QString(), first, second };

    DlgRecingSizetip tip(m_bar);
    QSignalSpy accepted(&tip, &QDialog::accepted);
    child<QAbstractButton>(&tip, "btnSelectPath")->click();
    QCOMPARE(accepted.count(), 0); // the chooser was cancelled: the tip stays
    QCOMPARE(recorder->getTmpFilePath(), recording);

    child<QAbstractButton>(&tip, "btnSelectPath")->click();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(recorder->getTmpFilePath(), first + QStringLiteral("/Vuviro Vudorave"));
    // The path for temporary files moves to the new folder, while the file being recorded stays
    // remembered under its old path.
    QCOMPARE(recorder->getNoChangeTmpFilePath(), recording);

    child<QAbstractButton>(&tip, "btnSelectPath")->click();
    QCOMPARE(recorder->getTmpFilePath(), second + QStringLiteral("/Vuviro Vudorave"));
    // A second choice must not replace the remembered recording with the folder of the first
    // choice, or the file being written would be lost track of.
    QCOMPARE(recorder->getNoChangeTmpFilePath(), recording);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Path/TempFilePath")).toString(),
        second + QStringLiteral("/Vuviro Vudorave"));
}

void TstVideoRecCtlWdg::barDeletedDuringItsBoxesIsLeftAlone()
{
    // A stop during the error box lets the main window delete the bar.
    QVERIFY(startBar());
    // Deletes the bar while its own slot is still waiting for the box, so whatever the slot does
    // afterwards has to check that the bar still exists.
    m_answerer.onAsk = [this](const RyModalRequest&) { delete m_bar.data(); };
    QMetaObject::invokeMethod(m_bar, "onRecordErrorOccur", Q_ARG(int, 2));
    QVERIFY(m_bar.isNull());
    QTest::qWait(20);
    // Although the bar is gone, the recording must have ended.
    QVERIFY(!RecordParameter::instance()->m_bRecording);

    // The same during the low-disk tip.
    QVERIFY(startBar());
    FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), 3 * kGiB);
    tickAt(1000);
    QVERIFY(m_bar.isNull());
    QTest::qWait(20);
    // The spy has watched both halves, so neither deletion led to a stop signal.
    QCOMPARE(m_stops->count(), 0);
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included here, after
// the class.
QTEST_MAIN(TstVideoRecCtlWdg)
#include "tst_videorecctlwdg.moc"
