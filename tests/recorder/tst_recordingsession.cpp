/*
 * Each row's event words go one by one through run(), which turns them into calls on the session,
 * steps of a virtual clock or changes to the fakes. After the last word, roads() compares the
 * session's state with what the fakes gathered: the host's call list, the texts of the modal
 * boxes, the engine's call counts and the recordStop signals. init() builds the whole world anew
 * for each row, and cleanup() releases the session before that world is reset. Words that change
 * the fakes or the countdown setting must stand before "record" or "task" in a row, because
 * starting reads them.
 */
#include "FakeRecordingHost.h"
#include "RecorderTestSupport.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "recorder/RecordParameter.h"
#include "recorder/RecordingSession.h"
#include "recorder/ScreenRecorder.h"
#include "recorder/VideoRecCtlWdg.h"

#include <QDialogButtonBox>
#include <QtTest>

namespace {
const int kStartDelayMs = 500;
// Longer than any countdown, whatever folder of pictures it finds.
const int kCountdownMs = 5000;
// The expected box texts are compared in full, so a changed word in the message fails the row.
// kNothingRecorded also decides in roads() whether a recordStop signal is expected.
const char* const kStartFailed
    = "Failed to start recording, (error code: 4001), you can click OK to give feedback on this issue.";
const char* const kNothingRecorded = "Nothing was recorded: the recording file could not be written.";
} // namespace

// Lets the enum travel in a QVariant, which addColumn and QFETCH need; it has to stand at global
// scope, outside the namespace.
Q_DECLARE_METATYPE(RecordingState)

// The recording session driven as the panel, the control bar, the hotkeys and the scheduler drive
// it, with a fake panel and the fake engine: each row is a road of events, and what it ends in.
class TstRecordingSession : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void roads_data();
    void roads();

private:
    void run(const QString& event);

    QTemporaryDir m_work;
    // The session holds this object's address, so init() assigns a fresh value to it instead of
    // creating another host.
    FakeRecordingHost m_host;
    QStringList m_boxes;
    int m_recordStops = 0;
};

// Qt Test calls this before each data row, so no row inherits state from the one before.
void TstRecordingSession::init()
{
    resetRecorderWorld(m_work);
    FakeEngine& engine = FakeEngine::instance();
    engine.setDisplays({ makeDisplay(QStringLiteral("Main"), 0, 0, 1920, 1080) });
    engine.setCodecs(OutputVideo_MP4, { RP_H264 }, { AudioCodec_AAC });
    // The LL suffix makes the product 64-bit: 107374182400 bytes would overflow a 32-bit int.
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 100LL * 1024 * 1024 * 1024);
    QDir(m_work.path()).mkpath(QStringLiteral("tmp"));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    // With the countdown off, one "wait" leads from "record" to Recording; rows that want it say
    // "countdown on" first.
    RySettings::setApplicationParam(QStringLiteral("CountDown"), false);
    RecordParameter::instance()->setVideoEnable(true);
    RecordParameter::instance()->setVideoRect(QRect(0, 0, 640, 480));
    Clock::setVirtualTime(true);
    m_host = FakeRecordingHost();
    m_boxes.clear();
    m_recordStops = 0;
    // Every box is noted and answered with Cancel at once, so a row runs through without a user
    // and m_boxes keeps the texts in order of appearance.
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        m_boxes << request.text;
        return RyModalAnswer { int(QDialogButtonBox::Cancel), {}, {} };
    });
    RecordingSession* session = RecordingSession::instance();
    session->setHost(&m_host);
    // The preview saves; the panel's stop road follows the bar's stop, as the program connects it.
    session->setPreviewRunner([](QWidget*, const QString&, bool, bool) { return true; });
    SignalsTransfer* hub = SignalsTransfer::instance();
    // Queued, so showRecording runs from the event loop and not inside the emitting call; run()
    // processes events after each word for this reason.
    connect(hub, &SignalsTransfer::dealRecordStopUI, session, &RecordingSession::showRecording, Qt::QueuedConnection);
    connect(hub, &SignalsTransfer::recordStop, this, [this] { ++m_recordStops; });
}

void TstRecordingSession::cleanup()
{
    RecordingSession::release();
    // The test object outlives the row, so a recordStop connection left on the same hub would make
    // the next row count each signal twice.
    disconnect(SignalsTransfer::instance(), nullptr, this, nullptr);
    Clock::setVirtualTime(false);
    resetRecorderWorld(m_work);
}

void TstRecordingSession::run(const QString& event)
{
    RecordingSession* session = RecordingSession::instance();
    if (event == QLatin1String("record")) {
        session->start();
    } else if (event == QLatin1String("wait")) {
        Clock::advance(kStartDelayMs);
    } else if (event == QLatin1String("countdown")) {
        Clock::advance(kCountdownMs);
    } else if (event == QLatin1String("stop")) {
        session->stop();
    } else if (event == QLatin1String("task")) {
        // The number comes back in the host's call list as "enterTaskMode(1)".
        session->startTask(1);
    } else if (event == QLatin1String("countdown on")) {
        RySettings::setApplicationParam(QStringLiteral("CountDown"), true);
    } else if (event == QLatin1String("no sources")) {
        m_host.sources = false;
    } else if (event == QLatin1String("refuse")) {
        m_host.confirms = false;
    } else if (event == QLatin1String("engine refuses")) {
        FakeEngine::instance().setFactoryFails(QStringLiteral("scVideoRecord"));
    } else if (event == QLatin1String("engine error")) {
        // The bar stops on an engine error; the file was never written.
        emit SignalsTransfer::instance()->recordErrorOccur(1);
        // Spins the event loop until the control bar is gone, since it need not vanish within the
        // emit; the row fails if the bar outlasts the timeout.
        QTRY_VERIFY(!RecordingSession::instance()->controlBar());
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
    }
    // Delivers queued calls before the next word, so each word meets a settled session.
    QCoreApplication::processEvents();
}

void TstRecordingSession::roads_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<RecordingState>("state");
    QTest::addColumn<bool>("byTask");
    QTest::addColumn<bool>("engineStarted");
    QTest::addColumn<QStringList>("hostCalls");
    QTest::addColumn<QStringList>("boxes");

    const QStringList none;
    // The host calls of a recording started by hand, in order. The last, hideForRecording, comes
    // when the wait or countdown is over, so rows that end earlier list the first three.
    const QStringList started { "updateSources", "confirmStart", "prepare", "hideForRecording" };
    QTest::newRow("record, wait") << QStringList { "record", "wait" } << RecordingState::Recording << false << true
                                  << started << none;
    QTest::newRow("record, the wait not over")
        << QStringList { "record" } << RecordingState::Preparing << false << false
        << QStringList { "updateSources", "confirmStart", "prepare" } << none;
    // A stop before the recording runs is ignored: after the 500 ms the row ends exactly like
    // "record, wait".
    QTest::newRow("stop during the wait")
        << QStringList { "record", "stop", "wait" } << RecordingState::Recording << false << true << started << none;
    QTest::newRow("stop during the countdown")
        << QStringList { "countdown on", "record", "stop" } << RecordingState::CountingDown << false << false
        << QStringList { "updateSources", "confirmStart", "prepare" } << none;
    QTest::newRow("countdown, then recording") << QStringList { "countdown on", "record", "stop", "countdown" }
                                               << RecordingState::Recording << false << true << started << none;
    QTest::newRow("no source") << QStringList { "no sources", "record" } << RecordingState::Idle << false << false
                               << QStringList { "updateSources" } << none;
    QTest::newRow("the panel refuses") << QStringList { "refuse", "record" } << RecordingState::Idle << false << false
                                       << QStringList { "updateSources", "confirmStart" } << none;
    // No "wait" is needed: the engine's refusal shows during "record" itself. The preparation is
    // undone first, then the panel is restored.
    QTest::newRow("failed start") << QStringList { "engine refuses", "record" } << RecordingState::Idle << false
                                  << false
                                  << QStringList { "updateSources", "confirmStart", "prepare", "undoPreparation",
                                         "restoreAfterFailedStart" }
                                  << QStringList { kStartFailed };
    // A task is given two waits, 1000 ms in all, where a start by hand gets one.
    QTest::newRow("task, wait") << QStringList { "task", "wait", "wait" } << RecordingState::Recording << true << true
                                << QStringList { "enterTaskMode(1)", "updateSources", "confirmStart(task)", "prepare",
                                       "hideForRecording" }
                                << none;
    // The second start leaves no trace: not even enterTaskMode reaches the host, and byTask stays
    // false.
    QTest::newRow("task while recording")
        << QStringList { "record", "wait", "task" } << RecordingState::Recording << false << true << started << none;
    QTest::newRow("task without a source")
        << QStringList { "no sources", "task", "wait" } << RecordingState::Idle << false << false
        << QStringList { "enterTaskMode(1)", "updateSources", "refuseWithoutSource" } << none;
    // The record button during a task's recording is refused: the recording stays the task's.
    QTest::newRow("record during a task's recording")
        << QStringList { "task", "wait", "wait", "record" } << RecordingState::Recording << true << true
        << QStringList { "enterTaskMode(1)", "updateSources", "confirmStart(task)", "prepare", "hideForRecording",
               "updateSources" }
        << none;
    // Two boxes in a row: the engine error, then the missing file. engineStarted stays true
    // although the session is Idle, because it looks at past calls.
    QTest::newRow("preview failure: no file")
        << QStringList { "record", "wait", "engine error" } << RecordingState::Idle << false << true
        << (started + QStringList { "panel covered", "panel back" })
        << QStringList { "Recording is interrupted. Unknown error! You can preview and save the recorded content "
                         "(error code: 3001).",
               kNothingRecorded };
}

void TstRecordingSession::roads()
{
    QFETCH(QStringList, events);
    QFETCH(RecordingState, state);
    QFETCH(bool, byTask);
    QFETCH(bool, engineStarted);
    QFETCH(QStringList, hostCalls);
    QFETCH(QStringList, boxes);

    for (const QString& event : events)
        run(event);

    RecordingSession* session = RecordingSession::instance();
    QCOMPARE(session->state(), state);
    QCOMPARE(bool(RecordingSession::isStartedByTask()), byTask);
    // The flag and the control bar need no columns of their own: both are expected from Preparing
    // on, before the engine has started, and gone again in Idle.
    const bool recording = state == RecordingState::Preparing || state == RecordingState::CountingDown
        || state == RecordingState::Recording;
    QCOMPARE(bool(RecordParameter::instance()->m_bRecording), recording);
    QCOMPARE(session->controlBar() != nullptr, recording);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CScreenRecoderObject::start")) > 0, engineStarted);
    QCOMPARE(m_host.calls, hostCalls);
    QCOMPARE(m_boxes, boxes);
    // One signal is expected when the missing-file box appeared, none otherwise, so a failed start
    // must not emit recordStop.
    QCOMPARE(m_recordStops, boxes.contains(kNothingRecorded) ? 1 : 0);
}

QTEST_MAIN(TstRecordingSession)
#include "tst_recordingsession.moc"
