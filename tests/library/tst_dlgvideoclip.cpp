/*
 * Drives the preview-and-save dialog through its real widgets, with a fake engine for the media
 * calls and a script for the modal questions. A typical test writes a recording to the temporary
 * folder, shows the dialog until a player is created, clicks buttons and fires engine callbacks,
 * then checks the result code, the placed file, the settings and the engine's call log. init()
 * must set up the settings, engine results and output folder before a dialog is built. Questions
 * take their answers from m_replies in order and are logged in m_asked.
 */
#include "FakeEngine.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "TestFiles.h"
#include "app/AppStartup.h"
#include "foundation/HistoryFileUtils.h"
#include "foundation/Utils.h"
#include "library/DlgVideoClip.h"
#include "recorder/RecordParameter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

#include <functional>
#include <optional>

using namespace testfiles;

namespace {
// The two contents differ so that reading the placed file is enough to tell whether the whole
// recording or the exported clip was saved.
const QByteArray kRecording("the whole recording\n");
const QByteArray kClip("the trimmed clip\n");
// The durations differ so that a label of 10 s or 8 s shows which engine call supplied it,
// GetMediaFileInfo or GetAudioRecordDuration.
const double kVideoDurationS = 10.0;
const double kAudioDurationS = 8.0;
// Held as int so the values fit the int data columns, Reply::result and the button masks without a
// cast at each use.
const int kYes = QDialogButtonBox::Yes;
const int kNo = QDialogButtonBox::No;
const int kOk = QDialogButtonBox::Ok;
const int kCancel = QDialogButtonBox::Cancel;

// One scripted answer to a modal question, in the order the test expects the questions.
struct Reply {
    // Must match the kind of the question that arrives. On a mismatch the answerer logs the
    // question as unexpected and leaves this reply at the head of the list.
    RyModalRequest::Kind kind = RyModalRequest::MessageBox;
    // For a message box this is the button value; for a dialog or a folder chooser, 1 accepts and
    // 0 cancels.
    int result = 0;
    QString text; // the folder a chooser returns; empty cancels it
    bool tickRemind = false; // ticks "Don't remind me" before answering
};

Reply box(int button)
{
    return { RyModalRequest::MessageBox, button, QString(), false };
}

// tickRemind is for a prompt that has a chkRemind check box, since the answerer looks that box up
// by name and ticks it.
Reply prompt(int result, bool tickRemind = false)
{
    return { RyModalRequest::Dialog, result, QString(), tickRemind };
}

// The result follows from the folder: an empty string gives 0, a cancelled chooser, and a path
// gives 1 with that path as the answer's text.
Reply folderChooser(const QString& folder)
{
    return { RyModalRequest::OpenDirectory, folder.isEmpty() ? 0 : 1, folder, false };
}

// Callers use the returned pointer straight away, so the warning puts the name of a renamed or
// missing widget into the log first.
template <class T> T* child(QWidget& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no %s in the dialog", name);
    return found;
}

// Reads the callbacks at the moment of the call, so a test fires after the step that brings the
// player, export or conversion into being. The dialog may not have reacted when this returns;
// callers turn the event loop or use a QTRY check before they rely on the effect.
void fire(const std::function<void(const FakeEngine::Callbacks&)>& call)
{
    const FakeEngine::Callbacks callbacks = FakeEngine::instance().callbacks();
    FakeEngine::fireFromThread([&] { call(callbacks); });
}
} // namespace

// Lets QList<Reply> be a test data column, which the re-record rows need for their scripts.
Q_DECLARE_METATYPE(Reply)

class TstDlgVideoClip : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructionFollowsTheKind_data();
    void constructionFollowsTheKind();
    void directSavePlacesWithoutPreview_data();
    void directSavePlacesWithoutPreview();
    void untrimmedSaveMovesTheRecording_data();
    void untrimmedSaveMovesTheRecording();
    void trimmedSaveExportsFirst_data();
    void trimmedSaveExportsFirst();
    void clipNeedsAReadyPlayerAndCanBeCancelled();
    void audioSaveConvertsTheKeptRange();
    void reRecordThrowsTheRecordingAway_data();
    void reRecordThrowsTheRecordingAway();
    void reRecordWithoutPromptEndsExec();
    void escapeNeverCloses();
    void playerFailure_data();
    void playerFailure();
    void failedExportOffersTheWholeRecording_data();
    void failedExportOffersTheWholeRecording();
    void failedConversionKeepsTheRecording_data();
    void failedConversionKeepsTheRecording();
    void unreadableRecordingKeepsWhatIsLeft_data();
    void unreadableRecordingKeepsWhatIsLeft();
    void placementFailureAsksForAFolder_data();
    void placementFailureAsksForAFolder();

private:
    // Writes a recording into the program's temporary folder.
    QString writeRecording(const QString& name = QStringLiteral(".recording.mp4"));
    // A path prefix and not a file: the engine holds the audio data, and the conversion writes to
    // this path with _clip.mp3 added.
    QString audioSource() const { return Utils::getRecorderTmpRoot() + QStringLiteral("/.recording"); }
    // Gives names without the folder and leaves hidden files out. A folder that does not exist
    // yields an empty list, so "nothing placed" needs no separate check.
    QStringList placedFiles() const { return QDir(m_outputFolder).entryList(QDir::Files); }
    // Reads the first file in the listing, so it suits tests that place a single file. value(0)
    // gives an empty name rather than an assertion when there is none.
    QByteArray placedContent() const { return readFile(m_outputFolder + QLatin1Char('/') + placedFiles().value(0)); }
    // Shows the preview and waits until its first paint has started the player.
    bool showPreview(DlgVideoClip& dialog);
    // Reports the player ready and lets the dialog hear it.
    void makeReady();
    // Replaces the script instead of adding to it, so answers left over from an earlier step
    // vanish. Call allRepliesUsed() before setting a second script in the same test.
    void expectReplies(const QList<Reply>& replies) { m_replies = replies; }
    // Fails the test when a question came unexpected or a scripted one never came.
    bool allRepliesUsed();

    // Lives as long as the test object, so what one test puts here is still present in the next. A
    // test that makes its own folder here has to clear it itself.
    QTemporaryDir m_work;
    QString m_outputFolder;
    QList<Reply> m_replies;
    // A question is logged before it is matched with a reply, so unexpected ones appear here too.
    // Index 0 is the first question since init().
    QList<RyModalRequest> m_asked;
    QStringList m_unexpected;
};

void TstDlgVideoClip::initTestCase()
{
    // Resources linked in from a static library are not registered by themselves, so this has to
    // come before the skin is applied.
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_work.isValid());
    // The skin step gets a settings file of its own. init() switches to another file before a test
    // runs, so nothing stored here carries over.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("skin.ini")));
    AppStartup::applySkin();
}

void TstDlgVideoClip::init()
{
    // Data rows of one function share this file name, so the file is deleted to give the second
    // row the same empty settings as the first. The path is set first because storePath() is read
    // back for the deletion.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
    QFile::remove(RySettings::storePath());
    // The folder is removed and not made again, so a test that saves into it also shows that the
    // dialog creates a missing output folder.
    m_outputFolder = m_work.filePath(QStringLiteral("out/%1").arg(QTest::currentTestFunction()));
    QDir(m_outputFolder).removeRecursively();
    // Has to follow the switch of the settings file, or the folder would be written to the
    // previous test's file.
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), m_outputFolder);
    // Tests reuse fixed names such as .recording.mp4 here, so a leftover could pass for the
    // recording of the current test.
    QDir(Utils::getRecorderTmpRoot()).removeRecursively();

    FakeEngine& engine = FakeEngine::instance();
    engine.reset();
    MediaFileInfo media;
    media.duration = kVideoDurationS;
    media.hasVideo = true;
    media.width = 64;
    media.height = 48;
    engine.setResult(QStringLiteral("GetMediaFileInfo"), QVariant::fromValue(media));
    engine.setResult(QStringLiteral("GetAudioRecordDuration"), kAudioDurationS);
    // 1 shifted by 40 is 1,099,511,627,776, which keeps free space from affecting the save. The
    // cast comes before the shift because the value does not fit in 32 bits.
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), qint64(1) << 40);

    // Released before instance() is asked for, so that flags from an earlier test, such as the
    // disabled video of the audio tests, do not carry over.
    RecordParameter::release();
    RecordParameter::instance()->setVideoEnable(true);

    m_replies.clear();
    m_asked.clear();
    m_unexpected.clear();
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        // The dialog under test runs for real; everything it asks is answered from the script.
        if (request.dialogClass == QLatin1String("DlgVideoClip"))
            return std::nullopt;
        m_asked.append(request);
        RyModalAnswer answer;
        // With an empty script or another kind of question, the default answer is returned and the
        // test goes on; the mismatch fails it later in allRepliesUsed(). The head of the script
        // stays, so a following question of the right kind can still take it.
        if (m_replies.isEmpty() || m_replies.first().kind != request.kind) {
            m_unexpected.append(request.dialogClass + QLatin1Char(':') + request.text);
            return answer;
        }
        const Reply reply = m_replies.takeFirst();
        // The tick has to be set while the prompt is open, before the answer ends it, because the
        // prompt stores the state of the box when it is destroyed.
        if (reply.tickRemind)
            request.dialog->findChild<QCheckBox*>(QStringLiteral("chkRemind"))->setChecked(true);
        answer.result = reply.result;
        answer.text = reply.text;
        return answer;
    });
}

// QtTest calls this after a failed row as well, since a failed check just returns from the test
// function. The answerer, which captures this object, is therefore not left installed.
void TstDlgVideoClip::cleanup()
{
    RyModalAnswerer::clearAnswerer();
    RecordParameter::release();
}

// The name decides more than the path: the suffix of the placed file and the name of an exported
// clip are both derived from it.
QString TstDlgVideoClip::writeRecording(const QString& name)
{
    const QString path = Utils::getRecorderTmpRoot() + QLatin1Char('/') + name;
    writeFile(path, kRecording);
    return path;
}

bool TstDlgVideoClip::showPreview(DlgVideoClip& dialog)
{
    const FakeEngine& engine = FakeEngine::instance();
    // Adds up both factories so that one helper serves video and audio dialogs.
    const auto players = [&] {
        return engine.callCount(QStringLiteral("CreateAVPlayer"))
            + engine.callCount(QStringLiteral("CreateAudioPlayer"));
    };
    // Counted before show(), so a player made earlier cannot end the wait. The result is false
    // when no new player appears within the default timeout of qWaitFor().
    const int before = players();
    dialog.show();
    return QTest::qWaitFor([&] { return players() > before; });
}

void TstDlgVideoClip::makeReady()
{
    // The event loop is turned once after the callback so that the dialog handles the ready state
    // before the next click. Without that, a click on btnClip could still find the player not
    // ready.
    fire([](const FakeEngine::Callbacks& c) { c.player->OnStatueChanged(AVPlayerItemStatus_ReadyToPlay); });
    QCoreApplication::processEvents();
}

// Call it once the questions are due, as an answer still waiting counts as a failure. Both lists
// are printed before the verdict, so a question of the wrong kind shows up together with the
// answer it failed to take.
bool TstDlgVideoClip::allRepliesUsed()
{
    if (!m_unexpected.isEmpty())
        qWarning("unexpected questions: %s", qPrintable(m_unexpected.join(QLatin1String(" | "))));
    if (!m_replies.isEmpty())
        qWarning("%d scripted answers were never asked for", int(m_replies.size()));
    return m_unexpected.isEmpty() && m_replies.isEmpty();
}

// The two flags act separately: directSave picks the page, and video picks the duration, 10.0 s
// reading 00:00:10.000 and 8.0 s reading 00:00:08.000.
void TstDlgVideoClip::constructionFollowsTheKind_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("directSave");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("duration");
    QTest::newRow("video preview") << true << false << "pageClip"
                                   << "00:00:10.000";
    QTest::newRow("video direct save") << true << true << "pageWaiting"
                                       << "00:00:10.000";
    QTest::newRow("audio preview") << false << false << "pageClip"
                                   << "00:00:08.000";
    QTest::newRow("audio direct save") << false << true << "pageWaiting"
                                       << "00:00:08.000";
}

// The kind chooses the player (a video in direct save needs none), the durations come from the
// file or from the audio recording, and the previewing flag spans the dialog's life. A preview
// comes up before anything reads the recording: the window is on screen while the player loads.
void TstDlgVideoClip::constructionFollowsTheKind()
{
    QFETCH(bool, video);
    QFETCH(bool, directSave);
    QFETCH(QString, page);
    QFETCH(QString, duration);
    const QString source = video ? writeRecording() : audioSource();
    FakeEngine& engine = FakeEngine::instance();
    const QStringList mediaCalls = { QStringLiteral("GetMediaFileInfo"), QStringLiteral("GetAudioRecordDuration"),
        QStringLiteral("CreateAVPlayer"), QStringLiteral("CreateAudioPlayer") };
    {
        DlgVideoClip dialog(source, nullptr, nullptr, video, directSave);
        QVERIFY(RecordParameter::instance()->m_bPreviewing);
        // Direct save is left out because it gets no paint here. The checks below still expect its
        // durations, and for audio its player, so in that case the constructor has to do the work.
        if (!directSave) {
            for (const QString& call : mediaCalls)
                QVERIFY2(engine.callCount(call) == 0, qPrintable(call));
            QVERIFY(showPreview(dialog));
            QVERIFY(dialog.isVisible());
        }
        QCOMPARE(engine.callCount(QStringLiteral("CreateAVPlayer")), video && !directSave ? 1 : 0);
        QCOMPARE(engine.callCount(QStringLiteral("CreateAudioPlayer")), video ? 0 : 1);
        // value(0) on the log and on its arguments gives empty defaults, so a call that was not
        // made fails the comparison instead of stopping the program.
        if (video && !directSave) {
            QCOMPARE(engine.calls(QStringLiteral("CreateAVPlayer")).value(0).args.value(0).toString(), source);
            QCOMPARE(engine.calls(QStringLiteral("CAVPlayerObject::setControlsStyle")).value(0).args,
                QVariantList({ int(contralsStyle_Trimming) }));
        }
        QCOMPARE(child<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName(), page);
        QCOMPARE(child<QLabel>(dialog, "lblDuration")->text(), duration);
        auto* start = child<QTimeEdit>(dialog, "dteStart");
        auto* end = child<QTimeEdit>(dialog, "dteEnd");
        QVERIFY(!start->isEnabled() && !end->isEnabled());
        QCOMPARE(end->time().toString(QStringLiteral("hh:mm:ss.zzz")), duration);
        // The end field is capped at its own value, so for the video it cannot go past
        // 00:00:10.000.
        QCOMPARE(end->maximumTime(), end->time());
        // isHidden() looks at the button's own state. isVisible() would be false for any child in
        // the direct save rows, where the dialog is not shown, and would prove nothing.
        QVERIFY(child<QPushButton>(dialog, "pushButton")->isHidden());
        QCOMPARE(dialog.size(), QSize(970, 570));
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // The busy animation comes from the skin.
        QVERIFY(!dialog.progressImg().isEmpty());
        QMovie* busy = child<QLabel>(dialog, "lblProgress")->movie();
        QVERIFY(busy && busy->isValid());
    }
    // The dialog was destroyed at the end of the block, which has to clear the previewing flag and
    // release the player of either kind.
    QVERIFY(!RecordParameter::instance()->m_bPreviewing);
    QCOMPARE(engine.liveObjects(QStringLiteral("CAVPlayerObject")), 0);
    QCOMPARE(engine.liveObjects(QStringLiteral("CAudioPlayerObject")), 0);
    // Going away without a decision must not delete anything: the video file is still there, while
    // the audio path was not a file to begin with.
    QCOMPARE(QFileInfo::exists(source), video);
}

void TstDlgVideoClip::directSavePlacesWithoutPreview_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("mp4") << ".recording.mp4";
    QTest::newRow("gif") << ".recording.gif";
}

// Direct save shows no player, starts saving shortly after construction rather than inside it,
// and exec() returns Accepted once the file is in the output folder, first in the recordings list,
// and the temporary folder is gone.
void TstDlgVideoClip::directSavePlacesWithoutPreview()
{
    QFETCH(QString, name);
    const QString source = writeRecording(name);
    FakeEngine& engine = FakeEngine::instance();

    QElapsedTimer clock;
    // Started before the dialog is built, so slow construction can raise the measured time but
    // cannot push it below the dialog's delay.
    clock.start();
    DlgVideoClip dialog(source, nullptr, nullptr, true, true);
    // A save begun inside the constructor would signal before the connection below exists, leave
    // this at -1 and so fail the check against 45 ms.
    qint64 saveStartedMs = -1;
    connect(&dialog, &DlgVideoClip::sigSave, this, [&] { saveStartedMs = clock.elapsed(); });
    QCOMPARE(saveStartedMs, qint64(-1));
    // The answerer returns nullopt for this dialog, so exec() runs its real event loop, and it is
    // the finished save that has to end it.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    // The delay is a lower bound set by the dialog's own timer, not a measure of speed.
    QVERIFY2(saveStartedMs >= 45, qPrintable(QString::number(saveStartedMs)));
    QCOMPARE(engine.callCount(QStringLiteral("CreateAVPlayer")), 0);
    QCOMPARE(engine.callCount(QStringLiteral("CAVPlayerObject::exportToFile")), 0);
    const QStringList placed = placedFiles();
    QCOMPARE(placed.size(), 1);
    QVERIFY2(placed.first().startsWith(QLatin1String("Video_")), qPrintable(placed.first()));
    QCOMPARE(QFileInfo(placed.first()).suffix(), QFileInfo(name).suffix());
    QCOMPARE(placedContent(), kRecording);
    const QList<HistoryFileUtils::HistoryFile> history = HistoryFileUtils::savefileHistroy();
    QCOMPARE(history.value(0).filePath, m_outputFolder + QLatin1Char('/') + placed.first());
    QCOMPARE(history.value(0).type, int(HistoryFileType_Video));
    QVERIFY(!RySettings::applicationParam(QStringLiteral("Path/SavefilesHistroy")).toList().isEmpty());
    QVERIFY(!QDir(QFileInfo(source).path()).exists());
    // The engine's temporary audio files are cleared after a video save too, with a single call.
    QCOMPARE(engine.callCount(QStringLiteral("DeleteAudioRecordTempFiles")), 1);
    QVERIFY(allRepliesUsed());
}

void TstDlgVideoClip::untrimmedSaveMovesTheRecording_data()
{
    QTest::addColumn<bool>("trimWholeLength");
    QTest::newRow("never trimmed") << false;
    QTest::newRow("trimmed to the whole length") << true;
}

// An untrimmed recording goes to the worker as it is: no export, the player released first.
void TstDlgVideoClip::untrimmedSaveMovesTheRecording()
{
    QFETCH(bool, trimWholeLength);
    const QString source = writeRecording();
    FakeEngine& engine = FakeEngine::instance();
    DlgVideoClip dialog(source, nullptr, nullptr, true, false);
    QVERIFY(showPreview(dialog));
    QSignalSpy saves(&dialog, &DlgVideoClip::sigSave);
    QSignalSpy finished(&dialog, &QDialog::finished);
    makeReady();
    if (trimWholeLength) {
        child<QPushButton>(dialog, "btnClip")->click();
        // 0.0 to 10.0 s is the full duration, so the clip must still count as untrimmed although a
        // trimming took place.
        fire([](const FakeEngine::Callbacks& c) { c.player->OnTrimOK(0.0, kVideoDurationS); });
        QTRY_VERIFY(child<QPushButton>(dialog, "btnClip")->isEnabled());
    }

    child<QPushButton>(dialog, "btnSave")->click();
    // Checked straight after the click, with no turn of the event loop in between: the player has
    // to be gone before the worker moves the file it was playing.
    QCOMPARE(engine.liveObjects(QStringLiteral("CAVPlayerObject")), 0);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first(), QVariantList({ source, m_outputFolder }));
    // The worker goes on after the click has returned, so the end of the dialog is waited for. The
    // file has then been moved, and the source path must be empty.
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QCOMPARE(engine.callCount(QStringLiteral("CAVPlayerObject::exportToFile")), 0);
    QCOMPARE(placedContent(), kRecording);
    QVERIFY(!QFileInfo::exists(source));
    QVERIFY(allRepliesUsed());
}

void TstDlgVideoClip::trimmedSaveExportsFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("beginS");
    QTest::addColumn<double>("endS");
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<int>("exportType");
    // The clip is named after the text before the first dot.
    QTest::newRow("end moved") << "take.one.mp4" << 0.0 << 6.0 << "take_clip.mp4" << int(OutputVideo_MP4);
    // Nothing stands before the first dot of .recording.mov, which leaves _clip.mov. In the row
    // above, take.one.mp4 gives take_clip.mp4 and loses its middle part.
    QTest::newRow("start moved") << ".recording.mov" << 2.5 << kVideoDurationS << "_clip.mov" << int(OutputVideo_MOV);
}

// A shorter clip is exported next to the recording first; the exported file is what gets placed.
void TstDlgVideoClip::trimmedSaveExportsFirst()
{
    QFETCH(QString, name);
    QFETCH(double, beginS);
    QFETCH(double, endS);
    QFETCH(QString, clipName);
    QFETCH(int, exportType);
    const QString source = writeRecording(name);
    const QString clipPath = Utils::getRecorderTmpRoot() + QLatin1Char('/') + clipName;
    writeFile(clipPath, "an older clip");
    FakeEngine& engine = FakeEngine::instance();
    DlgVideoClip dialog(source, nullptr, nullptr, true, false);
    QVERIFY(showPreview(dialog));
    QSignalSpy saves(&dialog, &DlgVideoClip::sigSave);
    QSignalSpy finished(&dialog, &QDialog::finished);
    makeReady();

    auto* clip = child<QPushButton>(dialog, "btnClip");
    clip->click();
    QCOMPARE(engine.callCount(QStringLiteral("CAVPlayerObject::beginTrimming")), 1);
    // The button stays disabled while a trimming is open, so a second one cannot be started;
    // OnTrimOK or OnTrimCancel enables it again.
    QVERIFY(!clip->isEnabled());
    fire([&](const FakeEngine::Callbacks& c) { c.player->OnTrimOK(beginS, endS); });
    QTRY_VERIFY(clip->isEnabled());
    // The label shows the length of the kept range and the two fields show its ends. For 2.5 to
    // 10.0 s the label reads 00:00:07.500, and for 0.0 to 6.0 s it reads 00:00:06.000.
    QCOMPARE(child<QLabel>(dialog, "lblDuration")->text(),
        QTime(0, 0).addMSecs(int((endS - beginS) * 1000)).toString(QStringLiteral("hh:mm:ss.zzz")));
    QCOMPARE(child<QTimeEdit>(dialog, "dteStart")->time(), QTime(0, 0).addMSecs(int(beginS * 1000)));
    QCOMPARE(child<QTimeEdit>(dialog, "dteEnd")->time(), QTime(0, 0).addMSecs(int(endS * 1000)));
    QVERIFY(!child<QTimeEdit>(dialog, "dteStart")->isEnabled());

    child<QPushButton>(dialog, "btnSave")->click();
    QCOMPARE(engine.calls(QStringLiteral("CAVPlayerObject::exportToFile")).value(0).args,
        QVariantList({ clipPath, exportType }));
    // An older file at the clip's path was cleared for the export.
    QVERIFY(!QFileInfo::exists(clipPath));
    QCOMPARE(
        child<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName(), QStringLiteral("pageWaiting"));
    // Nothing may go to the worker while the export is running, so sigSave has to wait for
    // OnExportCompleted.
    QCOMPARE(saves.size(), 0);

    // The fake engine leaves no file behind, so the test writes the clip itself. This has to
    // happen before completion is reported, because the dialog then goes on to place the file at
    // this path.
    writeFile(clipPath, kClip);
    fire([](const FakeEngine::Callbacks& c) { c.playerExport->OnExportCompleted(true); });
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QCOMPARE(saves.first(), QVariantList({ clipPath, m_outputFolder }));
    QCOMPARE(placedContent(), kClip);
    // Once the clip is placed, the longer recording it was cut from is deleted as well.
    QVERIFY(!QFileInfo::exists(source));
    QVERIFY(allRepliesUsed());
}

// "Clip" does nothing until the player is ready; a cancelled trimming leaves the clip whole.
void TstDlgVideoClip::clipNeedsAReadyPlayerAndCanBeCancelled()
{
    FakeEngine& engine = FakeEngine::instance();
    DlgVideoClip dialog(writeRecording(), nullptr, nullptr, true, false);
    QVERIFY(showPreview(dialog));
    auto* clip = child<QPushButton>(dialog, "btnClip");
    // The player exists at this point but has not reported ready, so the click must not reach
    // beginTrimming.
    clip->click();
    QCOMPARE(engine.callCount(QStringLiteral("CAVPlayerObject::beginTrimming")), 0);

    makeReady();
    clip->click();
    QVERIFY(!clip->isEnabled());
    fire([](const FakeEngine::Callbacks& c) { c.player->OnTrimCancel(); });
    QTRY_VERIFY(clip->isEnabled());
    QVERIFY(!child<QTimeEdit>(dialog, "dteStart")->isEnabled());
    QCOMPARE(child<QLabel>(dialog, "lblDuration")->text(), QStringLiteral("00:00:10.000"));

    // A trimming mode the engine refuses leaves the button usable.
    engine.setResult(QStringLiteral("CAVPlayerObject::beginTrimming"), -1);
    // A refused trimming is followed by no callback, so the button has to be usable again by the
    // time the click returns. The click also shows that the cancelled trimming did not block later
    // ones.
    clip->click();
    QVERIFY(clip->isEnabled());
}

// An audio recording is converted (from the kept range the player holds) and the converted file
// is placed; the clip's length is what the list shows.
void TstDlgVideoClip::audioSaveConvertsTheKeptRange()
{
    // init() leaves video enabled, so an audio test turns it off to agree with the false passed to
    // the constructor.
    RecordParameter::instance()->setVideoEnable(false);
    FakeEngine& engine = FakeEngine::instance();
    DlgVideoClip dialog(audioSource(), nullptr, nullptr, false, false);
    QVERIFY(showPreview(dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    makeReady();
    child<QPushButton>(dialog, "btnClip")->click();
    fire([](const FakeEngine::Callbacks& c) { c.player->OnTrimOK(2.0, 6.5); });
    QTRY_VERIFY(child<QPushButton>(dialog, "btnClip")->isEnabled());
    // After trimming to 2.0 to 6.5 s, the audio player is moved to the new start, which makes 2.0
    // the first logged seek.
    QCOMPARE(engine.calls(QStringLiteral("CAudioPlayerObject::seek")).value(0).args, QVariantList({ 2.0 }));

    child<QPushButton>(dialog, "btnSave")->click();
    // 6.5 - 2.0 is 4.5 s, and the fraction is dropped in the stored text. The value is written
    // during the click, before the conversion has finished.
    QCOMPARE(RySettings::applicationParam(QStringLiteral("audio/duration")).toString(), QStringLiteral("00:00:04"));
    const QString converted = audioSource() + QStringLiteral("_clip.mp3");
    QCOMPARE(engine.calls(QStringLiteral("scAudioConvert")).value(0).args.value(0).toString(), converted);
    // As with a video export, the test supplies the file before it reports completion. The code 0
    // stands for success; the failure test sends 3.
    writeFile(converted, kClip);
    fire([](const FakeEngine::Callbacks& c) { c.audioConvert->OnComplete(0); });
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY2(placedFiles().value(0).startsWith(QLatin1String("Audio_")), qPrintable(placedFiles().value(0)));
    QCOMPARE(placedContent(), kClip);
    const HistoryFileUtils::HistoryFile entry = HistoryFileUtils::savefileHistroy().value(0);
    QCOMPARE(entry.type, int(HistoryFileType_Audio));
    QCOMPARE(entry.duration, QStringLiteral("00:00:04"));
    QCOMPARE(engine.callCount(QStringLiteral("DeleteAudioRecordTempFiles")), 1);
    QVERIFY(allRepliesUsed());
}

void TstDlgVideoClip::reRecordThrowsTheRecordingAway_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::addColumn<int>("storedChoice");
    QTest::addColumn<QList<Reply>>("replies");
    QTest::addColumn<bool>("discarded");
    QTest::addColumn<int>("storedAfter");
    // Both ways of leaving go through the same five cases, so the button and the window's close
    // must behave alike.
    for (bool byClosing : { false, true }) {
        const char* way = byClosing ? "close" : "button";
        QTest::addRow("%s, confirmed", way) << byClosing << 0 << QList<Reply> { prompt(1) } << true << 0;
        QTest::addRow("%s, confirmed, don't remind", way)
            << byClosing << 0 << QList<Reply> { prompt(1, true) } << true << 1;
        QTest::addRow("%s, cancelled", way) << byClosing << 0 << QList<Reply> { prompt(0) } << false << 0;
        // The two outcomes are independent: Cancel keeps the recording, yet the tick is stored as
        // 1.
        QTest::addRow("%s, cancelled, don't remind", way)
            << byClosing << 0 << QList<Reply> { prompt(0, true) } << false << 1;
        // With the choice already stored as 1 no prompt may appear, so the script is empty and a
        // question would be logged as unexpected.
        QTest::addRow("%s, not asked again", way) << byClosing << 1 << QList<Reply> {} << true << 1;
    }
}

// Confirmed (or no longer asked), "Re-Record" and closing the window delete the recording and end
// the dialog Rejected; a cancelled prompt leaves the preview as it was. The prompt's check box is
// stored when the prompt goes, whatever answered it.
void TstDlgVideoClip::reRecordThrowsTheRecordingAway()
{
    QFETCH(bool, byClosing);
    QFETCH(int, storedChoice);
    QFETCH(QList<Reply>, replies);
    QFETCH(bool, discarded);
    QFETCH(int, storedAfter);
    RySettings::setApplicationParam(QStringLiteral("EndRecord/ReRecordChk"), storedChoice);
    const QString source = writeRecording();
    FakeEngine& engine = FakeEngine::instance();
    {
        DlgVideoClip dialog(source, nullptr, nullptr, true, false);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // There is no wait for the first paint, so the player may not exist yet; discarding has to
        // work in that state too.
        dialog.show();
        expectReplies(replies);
        if (byClosing)
            dialog.close();
        else
            child<QPushButton>(dialog, "btnReRecord")->click();
        // The prompt is answered inside the click or close(), so the script must already be used
        // up when control returns here.
        QVERIFY(allRepliesUsed());
        if (!replies.isEmpty())
            QCOMPARE(m_asked.value(0).dialogClass, QStringLiteral("DlgReRecord"));
        QCoreApplication::processEvents();
        QCOMPARE(finished.size(), discarded ? 1 : 0);
        QCOMPARE(QFileInfo::exists(source), !discarded);
        QCOMPARE(engine.callCount(QStringLiteral("DeleteAudioRecordTempFiles")), discarded ? 1 : 0);
        if (discarded) {
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
            QVERIFY(!QDir(QFileInfo(source).path()).exists());
            QCOMPARE(engine.liveObjects(QStringLiteral("CAVPlayerObject")), 0);
        } else {
            QVERIFY(dialog.isVisible());
            // The same prompt asks again on the next press.
            expectReplies({ prompt(0) });
            // The prompt comes back even in the ticked row, because its tick is not stored while
            // the prompt still exists. prompt(0) leaves the check box as it was, so that row still
            // ends with 1.
            child<QPushButton>(dialog, "btnReRecord")->click();
            QVERIFY(allRepliesUsed());
            // Comparing the pointers shows that the dialog keeps its prompt and reuses it, which
            // is why an earlier tick survives to the end.
            QCOMPARE(m_asked.value(1).dialog, m_asked.value(0).dialog);
        }
    }
    // Read after the block, since the prompt goes together with the dialog and stores its tick at
    // that moment.
    QCOMPARE(RySettings::applicationParam(QStringLiteral("EndRecord/ReRecordChk")).toInt(), storedAfter);
    QCOMPARE(placedFiles(), QStringList());
}

void TstDlgVideoClip::reRecordWithoutPromptEndsExec()
{
    RySettings::setApplicationParam(QStringLiteral("EndRecord/ReRecordChk"), 1);
    DlgVideoClip dialog(writeRecording(), nullptr, nullptr, true, false);
    // A timer of 0 ms fires once exec() has started its event loop, so the click lands inside it.
    // exec() then has to return by itself, with no prompt in between.
    QTimer::singleShot(0, &dialog, [&] { child<QPushButton>(dialog, "btnReRecord")->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(allRepliesUsed());
}

// Escape only restores a minimised dialog.
void TstDlgVideoClip::escapeNeverCloses()
{
    DlgVideoClip dialog(writeRecording(), nullptr, nullptr, true, false);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // QDialog rejects on Escape by default, so the dialog has to catch the key itself; otherwise
    // this would hide it and emit finished.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(dialog.isVisible());
    dialog.setWindowState(Qt::WindowMinimized);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isMinimized());
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.size(), 0);
    QVERIFY(allRepliesUsed());
}

// Four of the eight combinations are used, chosen so that either answer to each question occurs
// once for video and once for audio.
void TstDlgVideoClip::playerFailure_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<int>("feedbackAnswer");
    QTest::addColumn<int>("saveAnswer");
    QTest::newRow("video, feedback, save") << true << kOk << kYes;
    QTest::newRow("video, no feedback, keep") << true << kCancel << kNo;
    QTest::newRow("audio, no feedback, save") << false << kCancel << kYes;
    QTest::newRow("audio, feedback, keep") << false << kOk << kNo;
}

// Error 5001: the box as always, then the choice between saving without preview (the whole
// recording) and keeping the recording for the next start.
void TstDlgVideoClip::playerFailure()
{
    QFETCH(bool, video);
    QFETCH(int, feedbackAnswer);
    QFETCH(int, saveAnswer);
    RecordParameter::instance()->setVideoEnable(video);
    const QString source = video ? writeRecording() : audioSource();
    FakeEngine& engine = FakeEngine::instance();
    DlgVideoClip dialog(source, nullptr, nullptr, video, false);
    QVERIFY(showPreview(dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    // OK opens the feedback form, closed here unsent.
    const bool feedback = feedbackAnswer == kOk;
    // The feedback form is a dialog between two message boxes. Replies are matched by kind at the
    // head of the list, so a form that is missing or comes at another point fails the script.
    expectReplies(feedback ? QList<Reply> { box(feedbackAnswer), prompt(0), box(saveAnswer) }
                           : QList<Reply> { box(feedbackAnswer), box(saveAnswer) });
    fire([](const FakeEngine::Callbacks& c) { c.player->OnStatueChanged(AVPlayerItemStatus_Failed); });
    // Waits for the number of questions and not for finished, because an audio save keeps the
    // dialog open until the conversion is reported below.
    QTRY_VERIFY(m_asked.size() == (feedback ? 3 : 2));
    QVERIFY(allRepliesUsed());
    QCOMPARE(m_asked.at(0).text,
        QStringLiteral("Previewing error! (Error code: 5001), you can click OK to give feedback on this issue."));
    QCOMPARE(m_asked.at(0).buttons, kOk | kCancel);
    if (feedback)
        QCOMPARE(m_asked.at(1).dialogClass, QStringLiteral("FeedBackDialog"));
    QCOMPARE(m_asked.constLast().buttons, kYes | kNo);

    if (saveAnswer == kNo) {
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        // The audio path has no file to read back, so the absence of this call is the evidence
        // that the audio data was kept.
        QCOMPARE(engine.callCount(QStringLiteral("DeleteAudioRecordTempFiles")), 0);
        if (video)
            QCOMPARE(readFile(source), kRecording);
        return;
    }
    if (!video) {
        // Audio saved without a preview still goes through a conversion. The target path is taken
        // from the logged call, and the file is written there before completion is reported.
        QCOMPARE(engine.callCount(QStringLiteral("scAudioConvert")), 1);
        writeFile(engine.calls(QStringLiteral("scAudioConvert")).value(0).args.value(0).toString(), kRecording);
        fire([](const FakeEngine::Callbacks& c) { c.audioConvert->OnComplete(0); });
    }
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QCOMPARE(placedContent(), kRecording);
}

void TstDlgVideoClip::failedExportOffersTheWholeRecording_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("answer");
    QTest::newRow("refused, save whole") << true << kYes;
    QTest::newRow("refused, keep") << true << kNo;
    QTest::newRow("failed, save whole") << false << kYes;
    QTest::newRow("failed, keep") << false << kNo;
}

// A trimmed export that is refused or fails never ends with nothing: the whole recording is saved,
// or kept for the next start.
void TstDlgVideoClip::failedExportOffersTheWholeRecording()
{
    QFETCH(bool, refused);
    QFETCH(int, answer);
    const QString source = writeRecording();
    FakeEngine& engine = FakeEngine::instance();
    // A result of 1 means that the export did not start, so no completion is fired in these rows
    // and the question has to come from the refusal itself.
    if (refused)
        engine.setResult(QStringLiteral("CAVPlayerObject::exportToFile"), 1);
    DlgVideoClip dialog(source, nullptr, nullptr, true, false);
    QVERIFY(showPreview(dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    makeReady();
    child<QPushButton>(dialog, "btnClip")->click();
    // 1.0 to 4.0 s keeps 3 s out of 10, which forces an export instead of moving the recording as
    // it is.
    fire([](const FakeEngine::Callbacks& c) { c.player->OnTrimOK(1.0, 4.0); });
    QTRY_VERIFY(child<QPushButton>(dialog, "btnClip")->isEnabled());
    // Scripted before the click, because a refused export can raise its question while the click
    // is still being handled.
    expectReplies({ box(answer) });
    child<QPushButton>(dialog, "btnSave")->click();
    const QString clipPath
        = engine.calls(QStringLiteral("CAVPlayerObject::exportToFile")).value(0).args.value(0).toString();
    if (!refused) {
        // Leaves a partial file, so that the later check on clipPath proves its removal whichever
        // answer was given.
        writeFile(clipPath, "half a clip");
        fire([](const FakeEngine::Callbacks& c) { c.playerExport->OnExportCompleted(false); });
    }
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(allRepliesUsed());
    QCOMPARE(m_asked.value(0).buttons, kYes | kNo);
    QVERIFY(!QFileInfo::exists(clipPath));
    QCOMPARE(engine.liveObjects(QStringLiteral("CAVPlayerObject")), 0);
    if (answer == kYes) {
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(placedContent(), kRecording);
    } else {
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QCOMPARE(readFile(source), kRecording);
        QCOMPARE(placedFiles(), QStringList());
    }
}

void TstDlgVideoClip::failedConversionKeepsTheRecording_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("refused") << true;
    QTest::newRow("failed") << false;
}

// A conversion that is refused or fails is reported and keeps the engine's audio files.
void TstDlgVideoClip::failedConversionKeepsTheRecording()
{
    QFETCH(bool, refused);
    RecordParameter::instance()->setVideoEnable(false);
    FakeEngine& engine = FakeEngine::instance();
    // There are two ways to fail: the engine gives no conversion at all, or it starts one and ends
    // it with a code other than 0.
    if (refused)
        engine.setFactoryFails(QStringLiteral("scAudioConvert"));
    DlgVideoClip dialog(audioSource(), nullptr, nullptr, false, false);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // One OK box is scripted, not the Yes/No choice of a failed video export: there is no whole
    // audio file that could be placed instead.
    expectReplies({ box(kOk) });
    // The dialog has not been shown, so Save also has to work when no paint has started the
    // preview.
    child<QPushButton>(dialog, "btnSave")->click();
    if (!refused)
        fire([](const FakeEngine::Callbacks& c) { c.audioConvert->OnComplete(3); });
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(allRepliesUsed());
    QCOMPARE(m_asked.value(0).icon, 2);
    QCOMPARE(engine.callCount(QStringLiteral("DeleteAudioRecordTempFiles")), 0);
    QVERIFY(QDir(Utils::getRecorderTmpRoot()).exists());
    QCOMPARE(placedFiles(), QStringList());
}

void TstDlgVideoClip::unreadableRecordingKeepsWhatIsLeft_data()
{
    QTest::addColumn<bool>("video");
    QTest::newRow("video") << true;
    QTest::newRow("audio") << false;
}

// When the worker cannot read the file no folder helps: the reason is shown and nothing is deleted.
void TstDlgVideoClip::unreadableRecordingKeepsWhatIsLeft()
{
    QFETCH(bool, video);
    RecordParameter::instance()->setVideoEnable(video);
    const QString source = video ? writeRecording() : audioSource();
    // A successful save removes the whole temporary folder, so an unrelated file in it reveals
    // whether that clean-up ran after a failure.
    const QString leftover = Utils::getRecorderTmpRoot() + QStringLiteral("/.recording.pending");
    writeFile(leftover, "other temporary data");
    FakeEngine& engine = FakeEngine::instance();
    DlgVideoClip dialog(source, nullptr, nullptr, video, false);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Deleted once the dialog exists, so that the loss is met by the save and not by the
    // construction.
    if (video)
        QFile::remove(source);
    expectReplies({ box(kOk) });
    child<QPushButton>(dialog, "btnSave")->click();
    // The engine reports a conversion that wrote no file.
    if (!video)
        fire([](const FakeEngine::Callbacks& c) { c.audioConvert->OnComplete(0); });
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(allRepliesUsed());
    QVERIFY(m_asked.value(0).text.contains(QLatin1String("kept")));
    QCOMPARE(engine.callCount(QStringLiteral("DeleteAudioRecordTempFiles")), 0);
    QCOMPARE(readFile(leftover), QByteArray("other temporary data"));
}

void TstDlgVideoClip::placementFailureAsksForAFolder_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("another folder chosen") << true;
    QTest::newRow("chooser cancelled") << false;
}

// A folder that cannot take the file shows the worker's reason and a folder chooser; cancelling it
// retries in the default output folder. The folder used becomes the stored one.
void TstDlgVideoClip::placementFailureAsksForAFolder()
{
    QFETCH(bool, choose);
    const QString blocker = m_work.filePath(QStringLiteral("plainfile"));
    writeFile(blocker, "x");
    // A folder cannot be created beneath a plain file, whatever rights the user has, so the
    // placement fails without any change of permissions.
    const QString unusable = blocker + QStringLiteral("/Recordings");
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), unusable);
    const QString chosen = m_work.filePath(QStringLiteral("chosen"));
    QDir(chosen).removeRecursively();
    QVERIFY(QDir().mkpath(chosen));
    const QString expected = choose ? chosen : Utils::getOriginalVideoOutputPath();
    // Emptied so that a file from an earlier run cannot spoil the count of one placed file below.
    QDir(expected).removeRecursively();

    const QString source = writeRecording();
    DlgVideoClip dialog(source, nullptr, nullptr, true, false);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // The reason comes first and the chooser second. Their kinds differ, so a swapped order would
    // be logged as unexpected.
    expectReplies({ box(kOk), folderChooser(choose ? chosen : QString()) });
    child<QPushButton>(dialog, "btnSave")->click();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY(allRepliesUsed());
    QCOMPARE(m_asked.value(0).icon, 2);
    QVERIFY2(m_asked.value(0).text.contains(unusable), qPrintable(m_asked.value(0).text));
    QCOMPARE(m_asked.value(1).title, QStringLiteral("Select Output Folder"));
    // The chooser is handed the folder that failed, so the user starts from the place named in the
    // message.
    QCOMPARE(m_asked.value(1).value, unusable);
    const QStringList placed = QDir(expected).entryList(QDir::Files);
    QCOMPARE(placed.size(), 1);
    QCOMPARE(readFile(expected + QLatin1Char('/') + placed.first()), kRecording);
    // The setting held the unusable folder before the save, so this shows that it was replaced,
    // after a cancelled chooser as well.
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Path/VideoFolder")).toString(), expected);
}

QTEST_MAIN(TstDlgVideoClip)
#include "tst_dlgvideoclip.moc"
