/*
 * Drives ScreenRecorder against a fake engine that logs calls and returns prepared results, then
 * compares that log, the stored settings and the emitted signals with expected values. A typical
 * test sets choices in RecordParameter, passes the temporary folder check, calls recordVideo or
 * recordAudio, and reads back what reached scVideoRecord or scAudioRecord. Dialogs are answered
 * from queues in Answerer, so no window waits for a user. Recorder, parameters, settings, clock
 * and engine are shared by the whole process, so init and cleanup bring them back to a known state
 * around the tests. The folder check has to come before recordVideo, and start before canvas
 * calls.
 */
#include "RecorderTestSupport.h"
#include "SessionEnvironment.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "recorder/EngineConvert.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Held as qint64 so that products such as 100 * kGiB stay in 64 bits; a 32-bit int already
// overflows at 2 GiB.
const qint64 kGiB = 1024LL * 1024 * 1024;
const QString kSubfolder = QStringLiteral("Vuviro Vudorave");
// Id given to the fake camera window that carries this process's id. It differs from the recorded
// windows 42 and 43, so it can be told apart in the include list.
const int kOwnCameraWindow = 77;

// What the recorder handed to scVideoRecord last.
struct Recorded {
    // -1 is a file type no row expects, and the same holds for windowOption below. A comparison
    // therefore fails plainly when scVideoRecord was not called.
    int fileType = -1;
    QString path;
    VideoOpt video;
    AudioOpt audio;
    MouseOpt mouse;
    bool showBoundary = false;
    int windowOption = -1;
};

// Decodes the newest scVideoRecord entry in the engine's call log. With no such entry it returns
// the defaults, so the caller's comparison fails rather than an index running out of range.
Recorded lastRecording()
{
    Recorded r;
    const QList<EngineCall> calls = FakeEngine::instance().calls(QStringLiteral("scVideoRecord"));
    if (calls.isEmpty())
        return r;
    // The indexes follow the parameter order of scVideoRecord: file type, path, video, audio,
    // mouse, boundary, window option. A change to that order has to be repeated here.
    const QVariantList& a = calls.last().args;
    r.fileType = a.at(0).toInt();
    r.path = a.at(1).toString();
    r.video = a.at(2).value<VideoOpt>();
    r.audio = a.at(3).value<AudioOpt>();
    r.mouse = a.at(4).value<MouseOpt>();
    r.showBoundary = a.at(5).toBool();
    r.windowOption = a.at(6).toInt();
    return r;
}

// Collects the first argument of the logged calls to one engine function, in call order. It reads
// a log and not the engine's current list, so a later IncludeWindowClear removes nothing from the
// result. The function must take at least one argument.
QList<int> windowIdsOf(const char* function)
{
    QList<int> ids;
    for (const EngineCall& call : FakeEngine::instance().calls(QString::fromLatin1(function)))
        ids.append(call.args.first().toInt());
    return ids;
}

// CRect stores four edges while the expected values are written as position and size. Building
// from two corners gives width as right minus left: { 100, 50, 740, 530 } becomes 640 x 480 at
// (100, 50).
QRectF rectOf(const CRect& r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// Answers every message box with `box` (after checking nothing) and every folder chooser with the
// next of `folders`; keeps what was asked.
struct Answerer {
    // Requests of both kinds in the order they were shown, so a test can check which dialog
    // followed which.
    QList<RyModalRequest> asked;
    // Used up from the front, one per message box. Once it is empty, further boxes get Cancel, so
    // a test that queues too few answers ends instead of looping.
    QList<int> boxAnswers;
    QStringList folders;

    void install()
    {
        // The lambda holds this object's address, so the Answerer must stay where it is for as
        // long as the answerer is installed. The test class keeps it as a member for that reason.
        RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
            asked.append(request);
            RyModalAnswer answer;
            if (request.kind == RyModalRequest::MessageBox)
                answer.result = boxAnswers.isEmpty() ? int(QDialogButtonBox::Cancel) : boxAnswers.takeFirst();
            else if (request.kind == RyModalRequest::OpenDirectory) {
                // An empty folder stands for a cancelled chooser.
                answer.text = folders.isEmpty() ? QString() : folders.takeFirst();
                // The result follows the text: 0 for a cancelled chooser, 1 for a chosen folder.
                answer.result = answer.text.isEmpty() ? 0 : 1;
            }
            return answer;
        });
    }
    // Filters out the folder choosers, so positions here differ from those in `asked`. With box,
    // chooser, box, the second box is boxes().at(1) but asked.at(2).
    QList<RyModalRequest> boxes() const
    {
        QList<RyModalRequest> found;
        for (const RyModalRequest& r : asked)
            if (r.kind == RyModalRequest::MessageBox)
                found.append(r);
        return found;
    }
};

QString changePathText()
{
    return QStringLiteral("Change path");
}
} // namespace

// Qt Test runs the private slots as tests, taking the rows of a test from the slot of the same
// name ending in _data. init and cleanup run around each row, not just around each function, so
// rows cannot pass state to one another through the recorder.
class TstScreenRecorder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rect2QRect_data();
    void rect2QRect();
    void colorRef();

    void temporaryFolderSetting_data();
    void temporaryFolderSetting();
    void temporaryPathAndOutputVideo();
    void spaceWarnings_data();
    void spaceWarnings();
    void changePathLoopsUntilUsable();
    void changePathCreatesProductSubfolder();
    void unusableProductSubfolderStopsStart();

    void optionRecords_data();
    void optionRecords();
    void containerAndCodec_data();
    void containerAndCodec();
    void engineRefusalIsReported();
    void windowModesNeedAnX11Session_data();
    void windowModesNeedAnX11Session();

    void recordingLifecycle();
    void audioRecording();
    void stillPictureNames();
    void stillPictureNamesFollowTheClock();
    void stillPictureFormats_data();
    void stillPictureFormats();
    void gifEstimate_data();
    void gifEstimate();
    void canvasColours_data();
    void canvasColours();
    void canvasNeedsRunningRecording();

    void errorCallbackFromEngineThread();
    void regionDragOnSecondDisplay();
    void canvasCallbacks();
    void cameraWindowAdded();

private:
    // Kept out of the slots section, since Qt Test would otherwise run it as a test of its own.
    void prepareTemporaryFolder();

    // One directory serves the whole run; cleanup empties it between tests while its path stays
    // the same.
    QTemporaryDir m_work;
    QString m_tempFolder;
    Answerer m_answerer;
};

// Registers the Qt resources by hand, which is required when the resource file is linked in from a
// static library, where the linker may drop the automatic registration.
void TstScreenRecorder::initTestCase()
{
    Q_INIT_RESOURCE(resources);
}

// Builds the starting point the tests count on: two displays, known codec lists, plenty of free
// space, and temporary and screenshot folders below m_work. Tests then override single values, so
// a change here can shift expectations far from this method.
void TstScreenRecorder::init()
{
    resetRecorderWorld(m_work);
    // Assignment empties the queues and the list of requests but keeps the object's address, which
    // the lambda installed on the next line captures.
    m_answerer = Answerer();
    m_answerer.install();
    // The expected values rest on display 0 being 1920 x 1080 and display 1 being 1440 x 900
    // placed at x = 1920.
    setTwoDisplays();
    FakeEngine& engine = FakeEngine::instance();
    // MP4 deliberately offers no ProRes; the fallback row of containerAndCodec needs a codec that
    // the container's list does not hold.
    engine.setCodecs(OutputVideo_MP4, { RP_H264, RP_HEVC }, { AudioCodec_AAC });
    engine.setCodecs(OutputVideo_MOV, { RP_H264, RP_HEVC, RP_ProRes422, RP_ProRes4444 },
        { AudioCodec_AAC, AudioCodec_PCM16, AudioCodec_PCM24 });
    engine.setCodecs(OutputVideo_GIF, { RP_GIFCodec }, {});
    // Far above the 8 GiB at which warnings end, so tests that are not about space see no message
    // box.
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 100 * kGiB);
    QDir(m_work.path()).mkpath(QStringLiteral("tmp"));
    m_tempFolder = m_work.filePath(QStringLiteral("tmp"));
    // Written straight to the settings without the product subfolder; the folder check adds that
    // part, as temporaryPathAndOutputVideo shows.
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_tempFolder);
    RySettings::setApplicationParam(QStringLiteral("Path/ScreenshotsFolder"), m_work.filePath(QStringLiteral("shots")));
}

// Qt Test calls this after a failed test too. Undoing the fixed clock here and not in the test
// body matters because a failing QCOMPARE leaves the body early.
void TstScreenRecorder::cleanup()
{
    Clock::setFixedNow(std::nullopt);
    resetRecorderWorld(m_work);
    QDir(m_work.path()).removeRecursively();
    // removeRecursively deletes the directory itself as well, so it is created again for the next
    // test, which still uses the path held by m_work.
    QDir().mkpath(m_work.path());
}

// Runs the folder check that recordVideo depends on. A failing QVERIFY returns from this helper
// alone: the calling test is marked failed but carries on with its next statement.
void TstScreenRecorder::prepareTemporaryFolder()
{
    QVERIFY(ScreenRecorder::instance()->checkTempfilePath(nullptr));
}

// The engine gives edges as floating-point numbers; the result is a whole-number rectangle in the
// coordinates of the display in use, at least 64 x 64 and kept inside that display.
void TstScreenRecorder::rect2QRect_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<CRect>("engine");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("inside") << 0 << CRect { 100, 50, 740, 530 } << QRect(100, 50, 640, 480);
    // The size is taken from the unrounded edges: 110.5 - 10.9 = 99.6 gives width 99. Truncating
    // the edges first would give 110 - 10 = 100.
    QTest::newRow("fractions truncated") << 0 << CRect { 10.9, 20.9, 110.5, 95.99 } << QRect(10, 20, 99, 75);
    QTest::newRow("10 x 10 becomes 64 x 64") << 0 << CRect { 500, 500, 510, 510 } << QRect(500, 500, 64, 64);
    // 2400 wide on a 1920 display: the width is cut to 1920 and the left edge moves from 100 to 0,
    // while the height of 500 is untouched.
    QTest::newRow("wider than display") << 0 << CRect { 100, 0, 2500, 500 } << QRect(0, 0, 1920, 500);
    // The rectangle is moved and not cropped: it stays 200 wide, and its left edge becomes 1920 -
    // 200 = 1720.
    QTest::newRow("off the right edge") << 0 << CRect { 1800, 100, 2000, 300 } << QRect(1720, 100, 200, 200);
    QTest::newRow("off the top left") << 0 << CRect { -30, -40, 170, 160 } << QRect(0, 0, 200, 200);
    // Clamped to the second display's own size: x = 1440 - 200 = 1240 and y = 900 - 200 = 700. On
    // display 0 the same rectangle would fit unchanged.
    QTest::newRow("second display") << 1 << CRect { 1400, 800, 1600, 1000 } << QRect(1240, 700, 200, 200);
}

void TstScreenRecorder::rect2QRect()
{
    QFETCH(int, display);
    QFETCH(CRect, engine);
    QFETCH(QRect, expected);
    // The display has to be chosen before the conversion, because RECT2QRect takes its limits from
    // DeviceManager and not from an argument.
    DeviceManager::instance()->setUseDisplay(display);
    QCOMPARE(RECT2QRect(engine), expected);
}

// Pins the byte order of engine colours, with alpha in the top byte and then red, green and blue.
// A colour given without alpha is opaque, hence the leading ff.
void TstScreenRecorder::colorRef()
{
    QCOMPARE(qColor2ColorRef(QColor(0x12, 0x34, 0x56, 0x78)), ColorRef(0x78123456));
    QCOMPARE(qColor2ColorRef(QColor(QStringLiteral("#d9252b"))), ColorRef(0xffd9252b));
    // Right and bottom are position plus size, 10 + 100 = 110 and 20 + 74 = 94. QRect::right() and
    // QRect::bottom() would each give one less.
    QCOMPARE(QRect2RECT(QRect(10, 20, 100, 74)), (CRect { 10, 20, 110, 94 }));
}

// The product subfolder is added unless the path already ends in it, so storing a stored path
// again does not nest it. The comparison is case-sensitive: the lower-case folder counts as a
// different one and gets the subfolder below it.
void TstScreenRecorder::temporaryFolderSetting_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain folder") << "/x"
                                  << "/x/Vuviro Vudorave";
    QTest::newRow("already the subfolder") << "/x/Vuviro Vudorave"
                                           << "/x/Vuviro Vudorave";
    QTest::newRow("other case") << "/x/vuviro vudorave"
                                << "/x/vuviro vudorave/Vuviro Vudorave";
}

void TstScreenRecorder::temporaryFolderSetting()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    // The setter is checked through both the recorder's getter and the setting, since the value
    // must be the same in each.
    ScreenRecorder::instance()->setTmpFilePath(given);
    QCOMPARE(ScreenRecorder::instance()->getTmpFilePath(), stored);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Path/TempFilePath")).toString(), stored);
}

// Follows the temporary path from the folder check, which yields a stem without extension, to
// recordVideo, which adds the container's extension and publishes the full path in the settings.
void TstScreenRecorder::temporaryPathAndOutputVideo()
{
    ScreenRecorder* recorder = ScreenRecorder::instance();
    prepareTemporaryFolder();
    const QString stem = m_tempFolder + QStringLiteral("/Vuviro Vudorave/.VuviroVudorave");
    QCOMPARE(recorder->getTmpFilePath(), stem);
    // The folder is writable and has 100 GiB free, so the check must pass without asking the user
    // anything.
    QVERIFY(m_answerer.asked.isEmpty());
    // An empty argument makes the recorder pin its current temporary path. The pinned value at
    // this point is still the stem, as no recording has added an extension.
    recorder->setNoChangeTmpFilePath(QString());
    QCOMPARE(recorder->getNoChangeTmpFilePath(), stem);

    QVERIFY(recorder->recordVideo());
    QVERIFY(recorder->recordVideo()); // a second recording does not stack extensions
    QCOMPARE(recorder->getTmpFilePath(), stem + QStringLiteral(".mov"));
    QCOMPARE(lastRecording().path, stem + QStringLiteral(".mov"));
    QCOMPARE(RySettings::applicationParam(QStringLiteral("outputVideo")).toString(), stem + QStringLiteral(".mov"));
    QCOMPARE(Utils::getFileSuffix(), QStringLiteral("mov"));

    // A path that is not empty is kept exactly as given: no subfolder and no change of extension.
    recorder->setNoChangeTmpFilePath(QStringLiteral("/pinned/file.mov"));
    QCOMPARE(recorder->getNoChangeTmpFilePath(), QStringLiteral("/pinned/file.mov"));
}

// Two thresholds apply. Below 4 GiB the second button reads Cancel and stops the recording; from 4
// up to 8 GiB it reads Continue and lets it go on. At exactly 8 GiB no box appears.
void TstScreenRecorder::spaceWarnings_data()
{
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("secondButton");
    QTest::addColumn<bool>("ready");
    QTest::newRow("5 GiB, Continue") << 5 * kGiB << int(QDialogButtonBox::Cancel) << "Continue" << true;
    // Closing the box yields NoButton and has to act like the second button, so here the recording
    // continues while at 3 GiB it stops.
    QTest::newRow("5 GiB, box closed") << 5 * kGiB << int(QDialogButtonBox::NoButton) << "Continue" << true;
    QTest::newRow("3 GiB, Cancel") << 3 * kGiB << int(QDialogButtonBox::Cancel) << "Cancel" << false;
    QTest::newRow("3 GiB, box closed") << 3 * kGiB << int(QDialogButtonBox::NoButton) << "Cancel" << false;
    QTest::newRow("just 8 GiB, no box") << 8 * kGiB << int(QDialogButtonBox::Cancel) << "" << true;
}

// Both labels sit on the standard Cancel button, so the same button code means "go on" at 5 GiB
// and "stop" at 3 GiB. The result of checkTempfilePath is what separates the two.
void TstScreenRecorder::spaceWarnings()
{
    QFETCH(qint64, freeBytes);
    QFETCH(int, answer);
    QFETCH(QString, secondButton);
    QFETCH(bool, ready);
    FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), freeBytes);
    m_answerer.boxAnswers = QList<int> { answer };
    QCOMPARE(ScreenRecorder::instance()->checkTempfilePath(nullptr), ready);

    const QList<RyModalRequest> boxes = m_answerer.boxes();
    if (secondButton.isEmpty()) {
        QVERIFY(boxes.isEmpty());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    const RyModalRequest& box = boxes.first();
    QCOMPARE(box.buttonTexts.value(QDialogButtonBox::Ok), changePathText());
    QCOMPARE(box.buttonTexts.value(QDialogButtonBox::Cancel), secondButton);
    // Pressing Enter must lead to the folder chooser, not to a recording that may run out of
    // space.
    QCOMPARE(box.defaultButton, int(QDialogButtonBox::Ok));
    QCOMPARE(box.title, QStringLiteral("Vuviro Vudorave"));
    // 3 GiB is under the lower threshold and names 4GB; 5 GiB passes that one and names 8GB.
    QVERIFY(box.text.contains(
        freeBytes < 4 * kGiB ? QStringLiteral("no less than 4GB") : QStringLiteral("no less than 8GB")));
    if (ready)
        QVERIFY(ScreenRecorder::instance()->getTmpFilePath().startsWith(m_tempFolder + QLatin1Char('/')));
}

// Expected sequence: space box, chooser, not-writable box, chooser, not-writable box, chooser.
// Three boxes and three choosers use up both queues exactly.
void TstScreenRecorder::changePathLoopsUntilUsable()
{
    // Short of space where it is; the user picks an unwritable folder, then a cancelled chooser,
    // then a good folder.
    const QString blocker = m_work.filePath(QStringLiteral("a-file"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A path below a regular file cannot be created by any user, so this also holds when the tests
    // run as root, where permission bits would not stop the write.
    const QString unwritable = blocker + QStringLiteral("/inside");
    // Free space is measured on the folder above the one checked.
    const QString good = m_work.filePath(QStringLiteral("roomy/space"));
    QDir().mkpath(good);
    FakeEngine& engine = FakeEngine::instance();
    // The plain result covers other paths, and setResultFor overrides it for one argument. Only
    // the chosen folder's parent reports 9 GiB, which is above the 8 GiB limit and so ends the
    // loop.
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 3 * kGiB);
    engine.setResultFor(QStringLiteral("GetFileSystemFreeSize"), m_work.filePath(QStringLiteral("roomy")), 9 * kGiB);
    m_answerer.boxAnswers = QList<int> { QDialogButtonBox::Ok, QDialogButtonBox::Ok, QDialogButtonBox::Ok };
    // The trailing slash on the last folder must be dropped; the path expected below has a single
    // slash before the product subfolder.
    m_answerer.folders = QStringList { unwritable, QString(), good + QStringLiteral("/") };

    QVERIFY(ScreenRecorder::instance()->checkTempfilePath(nullptr));

    const QList<RyModalRequest> boxes = m_answerer.boxes();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes.at(1).text, QStringLiteral("\"%1\" is not writable.").arg(unwritable));
    QCOMPARE(boxes.at(1).buttonTexts.value(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
    // A cancelled chooser is treated as an empty folder name and reported as not writable, so
    // cancelling brings the user back to the box instead of ending the check.
    QCOMPARE(boxes.at(2).text, QStringLiteral("\"\" is not writable."));
    QCOMPARE(m_answerer.asked.at(1).kind, RyModalRequest::OpenDirectory);
    QCOMPARE(m_answerer.asked.at(1).title, QStringLiteral("Select Temporary Folder"));
    QCOMPARE(ScreenRecorder::instance()->getTmpFilePath(), good + QStringLiteral("/Vuviro Vudorave/.VuviroVudorave"));
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Path/TempFilePath")).toString(),
        good + QStringLiteral("/Vuviro Vudorave"));
}

// 5 GiB brings up the box, Ok opens the chooser, and the chosen folder's parent has 50 GiB, so one
// answer is enough to finish the check.
void TstScreenRecorder::changePathCreatesProductSubfolder()
{
    const QString chosen = m_work.filePath(QStringLiteral("big/chosen"));
    QDir().mkpath(chosen);
    FakeEngine& engine = FakeEngine::instance();
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 5 * kGiB);
    engine.setResultFor(QStringLiteral("GetFileSystemFreeSize"), m_work.filePath(QStringLiteral("big")), 50 * kGiB);
    m_answerer.boxAnswers = QList<int> { QDialogButtonBox::Ok };
    m_answerer.folders = QStringList { chosen };
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QVERIFY(recorder->checkTempfilePath(nullptr));
    // The file goes into the product subfolder, which must exist before the engine writes there.
    const QString subfolder = chosen + QLatin1Char('/') + kSubfolder;
    QVERIFY(QFileInfo(subfolder).isDir());
    QVERIFY(recorder->recordVideo());
    // Read from the path the engine received, which proves that the directory created by the check
    // is the one written to.
    QCOMPARE(QFileInfo(lastRecording().path).absolutePath(), subfolder);
}

// A folder is usable only if its product subfolder is too. Space is ample here, so the single box
// comes from the write test, and Cancel must make the check fail.
void TstScreenRecorder::unusableProductSubfolderStopsStart()
{
    // A regular file where the product subfolder should be: the folder looks fine, its subfolder is not.
    QFile blocker(m_tempFolder + QLatin1Char('/') + kSubfolder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_answerer.boxAnswers = QList<int> { QDialogButtonBox::Cancel };
    QVERIFY(!ScreenRecorder::instance()->checkTempfilePath(nullptr));
    QCOMPARE(m_answerer.boxes().size(), 1);
    QVERIFY(m_answerer.boxes().first().text.contains(QStringLiteral("is not writable")));
}

// A row pairs a setup named by `kind` with what the engine should receive. `option` is 0 for no
// window handling, 1 for a single window, 2 for excluding windows and 3 for several windows;
// `fileType` is 0 for MP4 and 3 for GIF.
void TstScreenRecorder::optionRecords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRectF>("capture");
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<bool>("cursor");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("movable");
    QTest::addColumn<bool>("systemSound");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("option");
    QTest::addColumn<QList<int>>("include");
    QTest::addColumn<QList<int>>("exclude");
    const QRectF region(100, 50, 640, 480);
    const QRectF none;
    // Every row records the region (100, 50) 640 x 480 with both sound sources on, unless it says otherwise.
    QTest::newRow("region") << "region" << region << none << true << 0 << 0 << true << true << 0 << 0 << QList<int> {}
                            << QList<int> {};
    // Hiding the float bar is enough to select the exclude option, even with no window ids in
    // either list.
    QTest::newRow("region, bar excluded") << "exclude bar" << region << none << true << 0 << 0 << true << true << 0 << 2
                                          << QList<int> {} << QList<int> {};
    // Both sources are switched on in the setup, yet GIF must turn them off.
    QTest::newRow("GIF without sound") << "gif" << region << none << true << 0 << 0 << false << false << 3 << 0
                                       << QList<int> {} << QList<int> {};
    // The window rectangle comes from the first chosen window, { 300, 200, 940, 680 }, and is
    // expected as its size placed at the origin. The cursor is off in this mode, and both ids are
    // still included.
    QTest::newRow("single window without cursor")
        << "single window" << region << QRectF(0, 0, 640, 480) << false << 0 << 0 << true << true << 0 << 1
        << QList<int> { 42, 43 } << QList<int> {};
    // With no window chosen there is no rectangle to ask for, so `window` stays empty while the
    // option remains 1.
    QTest::newRow("single window, none chosen") << "single window, empty" << region << none << false << 0 << 0 << true
                                                << true << 0 << 1 << QList<int> {} << QList<int> {};
    QTest::newRow("several windows") << "several windows" << region << none << true << 0 << 0 << true << true << 0 << 3
                                     << QList<int> { 42, 43 } << QList<int> {};
    QTest::newRow("all but windows") << "all but" << region << none << true << 0 << 0 << true << true << 0 << 2
                                     << QList<int> {} << QList<int> { 42, 43 };
    QTest::newRow("around the mouse") << "around" << QRectF(0, 0, 800, 600) << none << true << 1 << 0 << true << true
                                      << 0 << 0 << QList<int> {} << QList<int> {};
    // The requested 2500 x 900 is too wide for the 1920 x 1080 display. The whole display is
    // expected, so the height grows from 900 to 1080 as well.
    QTest::newRow("around the mouse, larger than display")
        << "around large" << QRectF(0, 0, 1920, 1080) << none << true << 1 << 0 << true << true << 0 << 0
        << QList<int> {} << QList<int> {};
    QTest::newRow("follow the mouse") << "follow" << region << none << true << 2 << 0 << true << true << 0 << 0
                                      << QList<int> {} << QList<int> {};
    // A movable region uses mouse method 1, the same as recording around the mouse; the movable
    // flag and the kept region tell the two apart.
    QTest::newRow("movable region") << "movable" << region << none << true << 1 << 1 << true << true << 0 << 0
                                    << QList<int> {} << QList<int> {};
    QTest::newRow("webcam shown") << "webcam" << region << none << true << 0 << 0 << true << true << 0 << 0
                                  << QList<int> { kOwnCameraWindow } << QList<int> {};
    // The camera window is added after the chosen ones, and the window rectangle still comes from
    // 42.
    QTest::newRow("single window with webcam")
        << "single window, webcam" << region << QRectF(0, 0, 640, 480) << false << 0 << 0 << true << true << 0 << 1
        << QList<int> { 42, 43, kOwnCameraWindow } << QList<int> {};
}

// Turns `kind` into parameters, records once and compares the whole argument set. The text of
// `kind` is matched by equality, prefix or suffix, so rewording it in a row changes the setup.
void TstScreenRecorder::optionRecords()
{
    QFETCH(QString, kind);
    QFETCH(QRectF, capture);
    QFETCH(QRectF, window);
    QFETCH(bool, cursor);
    QFETCH(int, method);
    QFETCH(int, movable);
    QFETCH(bool, systemSound);
    QFETCH(bool, microphone);
    QFETCH(int, fileType);
    QFETCH(int, option);
    QFETCH(QList<int>, include);
    QFETCH(QList<int>, exclude);

    FakeEngine& engine = FakeEngine::instance();
    WindowItem camera;
    camera.id = kOwnCameraWindow;
    camera.windowName = QStringLiteral("Webcam Recorder");
    camera.processId = int(QCoreApplication::applicationPid());
    // The camera window exists in all rows. It must show up in the include list just where the
    // webcam is switched on, so the other rows also prove that it is left out.
    engine.setWindows({ camera });
    engine.setResultFor(QStringLiteral("GetWindowRect"), 42, QVariant::fromValue(CRect { 300, 200, 940, 680 }));

    RecordParameter* p = RecordParameter::instance();
    p->setVideoRect(QRect(100, 50, 640, 480));
    p->setVideoOpt(25, RP_H264, RP_Quality_High);
    p->setUsedVideoFmt(RP_MP4);
    p->setMicEnable(true);
    p->setSysAudioEnable(true);
    p->setSpeakerDelay(-100);
    p->setExcludeFloatBar(false);
    p->setMouseColor(QColor(QStringLiteral("#112233")), QColor(QStringLiteral("#445566")));
    if (kind == QLatin1String("exclude bar"))
        p->setExcludeFloatBar(true);
    if (kind == QLatin1String("gif"))
        p->setUsedVideoFmt(RP_GIF);
    if (kind.startsWith(QLatin1String("single window")) || kind == QLatin1String("several windows")
        || kind == QLatin1String("all but")) {
        p->setWindowRecord(true);
        p->setWindowList(kind.endsWith(QLatin1String("empty")) ? QList<int> {} : QList<int> { 42, 43 });
        // 1 for the kinds starting with "single", 2 for "all but", 3 for "several windows"; the
        // same numbers are expected later as the window option.
        p->setWindowModle(kind.startsWith(QLatin1String("single")) ? 1 : kind == QLatin1String("all but") ? 2 : 3);
    }
    if (kind.startsWith(QLatin1String("around"))) {
        p->setAroundMouse(true);
        p->setAroundMouseSize(kind.endsWith(QLatin1String("large")) ? QSize(2500, 900) : QSize(800, 600));
    }
    if (kind == QLatin1String("follow"))
        p->setFollowMouse(true);
    if (kind == QLatin1String("movable"))
        p->setMoveRegion(true);
    // Matches both "webcam" and "single window, webcam", which lets the camera be combined with a
    // window mode.
    if (kind.endsWith(QLatin1String("webcam")))
        p->setCamerastream(true);

    prepareTemporaryFolder();
    QVERIFY(ScreenRecorder::instance()->recordVideo());

    const Recorded r = lastRecording();
    QCOMPARE(rectOf(r.video.capture), capture);
    QCOMPARE(rectOf(r.video.window), window);
    QCOMPARE(r.video.frameRate, 25);
    // H.264 was chosen in the setup; a GIF file replaces it with the GIF codec.
    QCOMPARE(r.video.codec, fileType == 3 ? int(RP_GIFCodec) : int(RP_H264));
    QCOMPARE(r.video.quality, int(RP_Quality_High));
    QCOMPARE(r.audio.recordSystemSound, systemSound);
    QCOMPARE(r.audio.recordMicrophone, microphone);
    // Audio quality stays at middle although the video quality is high: the two are independent.
    QCOMPARE(r.audio.quality, int(RP_Quality_Middle));
    // The engine gets 85 less than the value set: -100 becomes -185.
    QCOMPARE(r.audio.speakerDelay, -185);
    QCOMPARE(r.mouse.recordCursor, cursor);
    QCOMPARE(r.mouse.indicateCursor, true);
    QCOMPARE(r.mouse.clickEffect, 1);
    QCOMPARE(r.mouse.mouseMethod, method);
    QCOMPARE(r.mouse.movableRegion, movable);
    QCOMPARE(r.fileType, fileType);
    QCOMPARE(r.windowOption, option);
    QCOMPARE(r.showBoundary, true);
    QCOMPARE(windowIdsOf("IncludeWindowAdd"), include);
    QCOMPARE(windowIdsOf("ExcludeWindowAdd"), exclude);
    // Both lists are cleared once per recording, so ids from an earlier recording cannot carry
    // over.
    QCOMPARE(engine.callCount(QStringLiteral("IncludeWindowClear")), 1);
    QCOMPARE(engine.callCount(QStringLiteral("ExcludeWindowClear")), 1);
    QCOMPARE(engine.calls(QStringLiteral("SetMouseHighLightColor")).last().args.first().toUInt(), 0xff112233u);
    QCOMPARE(engine.calls(QStringLiteral("SetMouseNormalColor")).last().args.first().toUInt(), 0xff445566u);
    QCOMPARE(engine.calls(QStringLiteral("SetHEVC10BITEnabled")).last().args, QVariantList { false });
    // The watermark is handed over before the recorder is made.
    QVERIFY(engine.callNames().indexOf(QStringLiteral("SetWatermark"))
        < engine.callNames().indexOf(QStringLiteral("scVideoRecord")));
    // One-recording choices are used once.
    QCOMPARE(p->isAroundMouse(), false);
    QCOMPARE(p->isFollowMouse(), false);
}

// Numbers stand for the enums. Formats are 0 MP4, 1 MOV, 2 M4V and 3 GIF; codecs are 1 H.264, 2
// HEVC, 3 ProRes 422, 4 ProRes 4444 and 5 GIF. `storedCodec` is the setting after recording, which
// has to follow any replacement.
void TstScreenRecorder::containerAndCodec_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("codec");
    QTest::addColumn<bool>("mp4Lists");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("videoCodec");
    QTest::addColumn<int>("audioCodec");
    QTest::addColumn<int>("storedCodec");
    QTest::newRow("MP4 H.264") << 0 << 1 << true << 0 << ".mp4" << 1 << 1 << 1;
    QTest::newRow("M4V is written as MP4") << 2 << 2 << true << 0 << ".mp4" << 2 << 1 << 2;
    QTest::newRow("unknown 17 as MP4") << 17 << 1 << true << 0 << ".mp4" << 1 << 1 << 1;
    // The audio codec follows the ProRes kind: 2 with 422 and, in the next row, 3 with 4444. The
    // remaining rows expect 1.
    QTest::newRow("MOV ProRes 422") << 1 << 3 << true << 1 << ".mov" << 3 << 2 << 3;
    QTest::newRow("MOV ProRes 4444") << 1 << 4 << true << 1 << ".mov" << 4 << 3 << 4;
    // Codec 3 is not in MP4's list of H.264 and HEVC, so H.264 is used and also stored.
    QTest::newRow("ProRes on MP4 falls back") << 0 << 3 << true << 0 << ".mp4" << 1 << 1 << 1;
    // When the engine reports no codec lists there is nothing to check against, so the user's
    // choice passes through unchanged.
    QTest::newRow("no lists keep the codec") << 0 << 3 << false << 0 << ".mp4" << 3 << 1 << 3;
    QTest::newRow("GIF") << 3 << 1 << true << 3 << ".gif" << 5 << 1 << 5;
}

void TstScreenRecorder::containerAndCodec()
{
    QFETCH(int, format);
    QFETCH(int, codec);
    QFETCH(bool, mp4Lists);
    QFETCH(int, fileType);
    QFETCH(QString, extension);
    QFETCH(int, videoCodec);
    QFETCH(int, audioCodec);
    QFETCH(int, storedCodec);
    if (!mp4Lists) {
        // Resetting the engine is how the codec lists from init are dropped. That also discards
        // the displays and the free space, so these two are set again.
        FakeEngine::instance().reset();
        setTwoDisplays();
        FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), 100 * kGiB);
    }
    RecordParameter* p = RecordParameter::instance();
    p->setVideoRect(QRect(0, 0, 640, 480));
    p->setUsedVideoFmt(RP_Format(format));
    p->setVideoOpt(30, RP_CodecType(codec), RP_Quality_Middle);
    prepareTemporaryFolder();
    QVERIFY(ScreenRecorder::instance()->recordVideo());
    const Recorded r = lastRecording();
    QCOMPARE(r.fileType, fileType);
    QVERIFY(r.path.endsWith(extension));
    QCOMPARE(r.video.codec, videoCodec);
    QCOMPARE(r.audio.codec, audioCodec);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("VideoCodec"), 1).toInt(), storedCodec);
    // The suffix is kept without its dot, hence the step past the first character.
    QCOMPARE(Utils::getFileSuffix(), extension.mid(1));
}

// Walks through the reasons for recordVideo to return false, in the order they are met: no checked
// folder, no usable codec, and an engine that makes no recorder.
void TstScreenRecorder::engineRefusalIsReported()
{
    FakeEngine& engine = FakeEngine::instance();
    ScreenRecorder* recorder = ScreenRecorder::instance();
    // Without a checked temporary folder there is nowhere to write.
    QVERIFY(!recorder->recordVideo());
    prepareTemporaryFolder();
    // A list that is present but empty means the container has no video codec and stops the
    // recording. That differs from having no lists at all, which lets the chosen codec through.
    engine.setCodecs(OutputVideo_MP4, {}, { AudioCodec_AAC });
    RecordParameter::instance()->setUsedVideoFmt(RP_MP4);
    QVERIFY(!recorder->recordVideo());
    // The refusal must come before the engine is asked for a recorder. This is checked ahead of
    // the next step, where the factory itself is the one to fail.
    QCOMPARE(engine.callCount(QStringLiteral("scVideoRecord")), 0);

    engine.setCodecs(OutputVideo_MP4, { RP_H264 }, { AudioCodec_AAC });
    engine.setFactoryFails(QStringLiteral("scVideoRecord"));
    QVERIFY(!recorder->recordVideo());
    engine.setFactoryFails(QStringLiteral("scAudioRecord"));
    QVERIFY(!recorder->recordAudio());
}

// Mode 0 stands for no window recording. The first row is the control: the same mode that the
// portal refuses must work on X11.
void TstScreenRecorder::windowModesNeedAnX11Session_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("records");
    const int portal = SessionEnvironment::WaylandDisplay;
    QTest::newRow("X11, several windows") << int(SessionEnvironment::X11) << int(WindowModle_Multiple) << true;
    QTest::newRow("portal, single window") << portal << int(WindowModle_Single) << false;
    QTest::newRow("portal, all but windows") << portal << int(WindowModle_Exclude) << false;
    QTest::newRow("portal, several windows") << portal << int(WindowModle_Multiple) << false;
    QTest::newRow("portal, the screen") << portal << 0 << true;
    QTest::newRow("Wayland, screen from XWayland, several windows")
        << int(SessionEnvironment::WaylandCapturingX11) << int(WindowModle_Multiple) << true;
}

// The portal's picture has no windows to keep or mask: a window recording would come out black or
// wrong, so none is made.
void TstScreenRecorder::windowModesNeedAnX11Session()
{
    QFETCH(int, session);
    QFETCH(int, mode);
    QFETCH(bool, records);
    // The session kind enters the test through this object, so it is built before the recorder is
    // used.
    const SessionEnvironment environment { SessionEnvironment::Kind(session) };
    RecordParameter* p = RecordParameter::instance();
    p->setVideoRect(QRect(0, 0, 640, 480));
    // With the float bar excluded the option would be 2 even for mode 0, and the comparison of
    // windowOption with mode would not hold.
    p->setExcludeFloatBar(false);
    p->setWindowRecord(mode != 0);
    p->setWindowModle(mode);
    p->setWindowList({ 42 });
    prepareTemporaryFolder();

    QCOMPARE(ScreenRecorder::instance()->recordVideo(), records);
    // Checks that a refused mode does not reach the engine at all, beyond returning false.
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scVideoRecord")), records ? 1 : 0);
    if (records)
        QCOMPARE(lastRecording().windowOption, mode);
}

// Pins the engine calls behind start, pause, resume and stop, and counts live objects to show that
// a recorder is released exactly when it should be.
void TstScreenRecorder::recordingLifecycle()
{
    FakeEngine& engine = FakeEngine::instance();
    prepareTemporaryFolder();
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QVERIFY(recorder->recordVideo());
    // The canvas is made by start, not by recordVideo, so there is none at this point.
    QVERIFY(!recorder->isCanvas());
    // Drops the calls made while the recorder was being created, so that the list compared below
    // begins with start.
    engine.clearCalls();
    recorder->start();
    recorder->pause();
    recorder->resume();
    QVERIFY(recorder->isCanvas());
    recorder->stop();
    // start also requests the canvas, and stop maps to a release of the engine object, without a
    // separate stop call.
    QCOMPARE(engine.callNames(),
        (QStringList { "CScreenRecoderObject::start", "CScreenRecoderObject::canvas", "CScreenRecoderObject::pause",
            "CScreenRecoderObject::resume", "CScreenRecoderObject::release" }));
    QVERIFY(!recorder->isCanvas());
    QCOMPARE(engine.liveObjects(QStringLiteral("CScreenRecoderObject")), 0);
    // Without a recorder nothing is called.
    recorder->start();
    recorder->pause();
    // Still the five calls from before: start and pause after stop add nothing.
    QCOMPARE(engine.callNames().size(), 5);

    // A new recording releases what an earlier one left.
    QVERIFY(recorder->recordVideo());
    // Switching from video to audio must release the video recorder, leaving one live object in
    // total.
    QVERIFY(recorder->recordAudio());
    QCOMPARE(engine.liveObjects(QStringLiteral("CScreenRecoderObject")), 0);
    QCOMPARE(engine.liveObjects(QStringLiteral("CAudioRecoderObject")), 1);
    ScreenRecorder::release();
    QCOMPARE(engine.liveObjects(QStringLiteral("CAudioRecoderObject")), 0);
}

// Audio needs no folder check first, unlike video. Before a recorder exists the size is 0;
// afterwards the engine's size is passed on as it is.
void TstScreenRecorder::audioRecording()
{
    FakeEngine& engine = FakeEngine::instance();
    RecordParameter* p = RecordParameter::instance();
    p->chooseVideoContent(false);
    p->setMicEnable(true);
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QCOMPARE(recorder->getAudioTempFileSize(), qint64(0));
    QVERIFY(recorder->recordAudio());
    QCOMPARE(engine.calls(QStringLiteral("scAudioRecord")).last().args, (QVariantList { false, true, QString() }));
    engine.setResult(QStringLiteral("CAudioRecoderObject::size"), qint64(4096));
    QCOMPARE(recorder->getAudioTempFileSize(), qint64(4096));
    engine.clearCalls();
    recorder->start();
    recorder->pause();
    recorder->resume();
    recorder->stop();
    // Unlike a video recording, start asks for no canvas here.
    QCOMPARE(engine.callNames(),
        (QStringList { "CAudioRecoderObject::start", "CAudioRecoderObject::pause", "CAudioRecoderObject::resume",
            "CAudioRecoderObject::release" }));
    QCOMPARE(recorder->snapshot(), QString());
    QCOMPARE(recorder->getGifSize(), qint64(0));
}

// Uses the real clock. Stills taken within one second share a time stamp and are numbered (1), (2)
// from the second one on; a new second starts again without a number.
void TstScreenRecorder::stillPictureNames()
{
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QCOMPARE(recorder->snapshot(), QString()); // no recording
    prepareTemporaryFolder();
    QVERIFY(recorder->recordVideo());
    recorder->start();
    // Start early in a second so that the first three stills share it.
    QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().msec() < 300, 2000);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd_hh-mm-ss"));
    const QString folder = m_work.filePath(QStringLiteral("shots"));
    QCOMPARE(recorder->snapshot(), folder + QStringLiteral("/Snapshot_%1.png").arg(stamp));
    QCOMPARE(recorder->snapshot(), folder + QStringLiteral("/Snapshot_%1(1).png").arg(stamp));
    QCOMPARE(recorder->snapshot(), folder + QStringLiteral("/Snapshot_%1(2).png").arg(stamp));
    // Waits for the stamp to change, since the unnumbered name is expected only in a new second.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd_hh-mm-ss")) != stamp, 2000);
    const QString next = QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd_hh-mm-ss"));
    QCOMPARE(recorder->snapshot(), folder + QStringLiteral("/Snapshot_%1.png").arg(next));

    // A picture the engine did not write gives no path.
    FakeEngine::instance().setResult(QStringLiteral("CScreenRecoderObject::stillPicture"), -1);
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd_hh-mm-ss")) != next, 2000);
    QCOMPARE(recorder->snapshot(), QString());
}

// Repeats the naming rule on a fixed clock, so no waiting is needed. start is not called:
// recordVideo alone is enough for a still.
void TstScreenRecorder::stillPictureNamesFollowTheClock()
{
    // One afternoon time shows the 24-hour clock and the padding of every single-digit field.
    const QDateTime second(QDate(2009, 1, 2), QTime(15, 4, 5));
    const QString folder = m_work.filePath(QStringLiteral("shots"));
    ScreenRecorder* recorder = ScreenRecorder::instance();
    prepareTemporaryFolder();
    QVERIFY(recorder->recordVideo());

    Clock::setFixedNow(second);
    QCOMPARE(recorder->snapshot(), folder + QStringLiteral("/Snapshot_09-01-02_15-04-05.png"));
    // 999 ms later is still 15:04:05, so the second still gets (1). One full second later the
    // stamp is 15-04-06 and the number is gone.
    Clock::setFixedNow(second.addMSecs(999));
    QCOMPARE(recorder->snapshot(), folder + QStringLiteral("/Snapshot_09-01-02_15-04-05(1).png"));
    Clock::setFixedNow(second.addSecs(1));
    QCOMPARE(recorder->snapshot(), folder + QStringLiteral("/Snapshot_09-01-02_15-04-06.png"));
}

// `type` is the number handed to the engine. Formats 13 and 16 share the extension .jpg but keep
// separate types, 1 and 5, and a format that is no picture type falls back to PNG.
void TstScreenRecorder::stillPictureFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("type");
    QTest::newRow("GIF") << 3 << ".gif" << 3;
    QTest::newRow("PNG") << 12 << ".png" << 0;
    QTest::newRow("JPG") << 13 << ".jpg" << 1;
    QTest::newRow("BMP") << 14 << ".bmp" << 2;
    QTest::newRow("TIFF") << 15 << ".tiff" << 4;
    QTest::newRow("second JPEG") << 16 << ".jpg" << 5;
    QTest::newRow("anything else") << 7 << ".png" << 0;
}

void TstScreenRecorder::stillPictureFormats()
{
    QFETCH(int, format);
    QFETCH(QString, extension);
    QFETCH(int, type);
    RecordParameter::instance()->setUsedImgFmt(RP_Format(format));
    prepareTemporaryFolder();
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QVERIFY(recorder->recordVideo());
    const QString path = recorder->snapshot();
    QVERIFY(path.endsWith(extension));
    const EngineCall call = FakeEngine::instance().calls(QStringLiteral("CScreenRecoderObject::stillPicture")).last();
    // The path returned to the caller must be the very one the engine was told to write.
    QCOMPARE(call.args, (QVariantList { path, type }));
}

// The estimate is width x height x frames, one byte per pixel: 1000 x 1000 x 1609 = 1609000000.
// One more frame reaches 1610000000, where -1 is returned in place of a size.
void TstScreenRecorder::gifEstimate_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QSize>("aroundMouse");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("below the limit") << QRect(0, 0, 1000, 1000) << QSize() << qint64(1609) << qint64(1609000000);
    QTest::newRow("at the limit") << QRect(0, 0, 1000, 1000) << QSize() << qint64(1610) << qint64(-1);
    QTest::newRow("no frames yet") << QRect(0, 0, 1000, 1000) << QSize() << qint64(0) << qint64(0);
    // Nothing stored as the region: the frames' real size counts.
    QTest::newRow("around the mouse, null region") << QRect() << QSize(640, 480) << qint64(10) << qint64(3072000);
    QTest::newRow("empty frames, no estimate") << QRect() << QSize() << qint64(10) << qint64(0);
}

void TstScreenRecorder::gifEstimate()
{
    QFETCH(QRect, region);
    QFETCH(QSize, aroundMouse);
    QFETCH(qint64, frames);
    QFETCH(qint64, expected);
    RecordParameter* p = RecordParameter::instance();
    p->setUsedVideoFmt(RP_GIF);
    p->setVideoRect(region);
    // A default QSize is invalid, so rows without a size leave the around-mouse mode off.
    if (aroundMouse.isValid()) {
        p->setAroundMouse(true);
        p->setAroundMouseSize(aroundMouse);
    }
    prepareTemporaryFolder();
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QCOMPARE(recorder->getGifSize(), qint64(0)); // no recorder yet
    QVERIFY(recorder->recordVideo());
    // For a video recorder the engine's size is read as a number of frames. The around-mouse
    // choice has already been used up by recordVideo, so the recorder must have kept the frame
    // size itself.
    FakeEngine::instance().setResult(QStringLiteral("CScreenRecoderObject::size"), frames);
    QCOMPARE(recorder->getGifSize(), expected);
}

// `values` holds the first argument of the call at the same position in `calls`, so the two lists
// must keep equal length and order.
void TstScreenRecorder::canvasColours_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QVariantList>("values");
    // The second colour goes in with alpha 0x80 and is expected as background with alpha 0x64; the
    // first colour keeps its 0xf0.
    QTest::newRow("rectangle") << 1
                               << QStringList { "setPenSize", "setColor", "setBackgroundColor", "setFontFamily",
                                      "start" }
                               << QVariantList { 4.0, 0xf0102030u, 0x64405060u, QStringLiteral("Tahoma"), 1 };
    // For shape 7 the pen size carries the font size, 18, instead of the line width, 4.
    QTest::newRow("text uses the font size")
        << 7 << QStringList { "setPenSize", "setColor", "setBackgroundColor", "setFontFamily", "start" }
        << QVariantList { 18.0, 0xf0102030u, 0x64405060u, QStringLiteral("Tahoma"), 7 };
    // Shape 6 sends its number first, then uses the second colour as pen and the first as
    // background. Both keep the alpha they were given, 0x80 and 0xf0.
    QTest::newRow("numbered callout swaps colours")
        << 6 << QStringList { "setNumber", "setPenSize", "setColor", "setBackgroundColor", "setFontFamily", "start" }
        << QVariantList { 5, 4.0, 0x80405060u, 0xf0102030u, QStringLiteral("Tahoma"), 6 };
}

void TstScreenRecorder::canvasColours()
{
    QFETCH(int, shape);
    QFETCH(QStringList, calls);
    QFETCH(QVariantList, values);
    prepareTemporaryFolder();
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QVERIFY(recorder->recordVideo());
    recorder->start();
    FakeEngine& engine = FakeEngine::instance();
    // Removes the calls made by start, so that the log holds those of onStartCanvs alone.
    engine.clearCalls();
    recorder->onStartCanvs(
        shape, 18, 4, QColor(0x10, 0x20, 0x30, 0xf0), QColor(0x40, 0x50, 0x60, 0x80), QStringLiteral("Tahoma"), 5);
    QStringList names;
    QVariantList args;
    for (const EngineCall& call : engine.calls()) {
        // Drops the class name in front: "CScreenCanvasObject::undo" becomes "undo".
        names.append(call.name.section(QStringLiteral("::"), 1));
        args.append(call.args.value(0));
    }
    // Comparing the names first also proves that there are enough arguments for the indexed loop
    // that follows.
    QCOMPARE(names, calls);
    // Numbers may be logged in another type than the one written in the row, such as a different
    // width of float or integer, so equal text is accepted as well.
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(
            args.at(i) == values.at(i) || args.at(i).toString() == values.at(i).toString(), qPrintable(names.at(i)));
}

// Canvas requests are ignored in two situations, with no recorder and with one that has not been
// started. After start the same requests reach the canvas object in order.
void TstScreenRecorder::canvasNeedsRunningRecording()
{
    FakeEngine& engine = FakeEngine::instance();
    ScreenRecorder* recorder = ScreenRecorder::instance();
    recorder->onStartCanvs(1, 10, 2, Qt::red, Qt::blue, QStringLiteral("Tahoma"), 1);
    recorder->onUndo();
    prepareTemporaryFolder();
    QVERIFY(recorder->recordVideo());
    recorder->onRedo(); // not started: no canvas yet
    QCOMPARE(engine.callNames().filter(QStringLiteral("CScreenCanvasObject")).size(), 0);
    recorder->start();
    recorder->onUndo();
    recorder->onRedo();
    recorder->onClear();
    recorder->onStopCanvs();
    QCOMPARE(engine.callNames().filter(QStringLiteral("CScreenCanvasObject")),
        (QStringList { "CScreenCanvasObject::undo", "CScreenCanvasObject::redo", "CScreenCanvasObject::clear",
            "CScreenCanvasObject::stop" }));
}

// The engine reports errors on its own thread. The recorder has to keep the last one for
// recordError and announce it through a signal, and a new recording has to clear it.
void TstScreenRecorder::errorCallbackFromEngineThread()
{
    prepareTemporaryFolder();
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QVERIFY(recorder->recordVideo());
    CRecoderCallback* callback = FakeEngine::instance().callbacks().recoder;
    QVERIFY(callback);
    // QSignalSpy connects directly, so it records the signal on the emitting thread and the size
    // can be read without running an event loop.
    QSignalSpy errors(SignalsTransfer::instance(), &SignalsTransfer::recordErrorOccur);
    int code = -1;
    // With no error the function returns false and still writes 0 to the argument, replacing the
    // -1.
    QVERIFY(!recorder->recordError(code));
    QCOMPARE(code, 0);
    FakeEngine::fireFromThread([callback] { callback->OnError(SRError_WriteFile); });
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toInt(), int(SRError_WriteFile));
    QVERIFY(recorder->recordError(code));
    QCOMPARE(code, int(SRError_WriteFile));
    FakeEngine::fireFromThread([callback] { callback->OnError(SRError_None); });
    // Reporting "no error" must not emit the signal, so the count stays at one.
    QCOMPARE(errors.size(), 1);
    // The next recording starts without the old error.
    callback->OnError(SRError_Microphone);
    QVERIFY(recorder->recordVideo());
    QVERIFY(!recorder->recordError(code));

    QSignalSpy began(SignalsTransfer::instance(), &SignalsTransfer::RRBeginDrag);
    // The same callback pointer is used after a second recordVideo, so the callback object has to
    // outlive a single recording.
    FakeEngine::fireFromThread([callback] { callback->OnRecordingRegionBeginDrag(); });
    QCOMPARE(began.size(), 1);
}

// The engine reports screen coordinates. The signal passes on screen coordinates, while
// RecordParameter keeps coordinates relative to the display, so the two expected rectangles differ
// by the display's offset of 1920.
void TstScreenRecorder::regionDragOnSecondDisplay()
{
    DeviceManager::instance()->setUseDisplay(1); // 1440 x 900 at (1920, 0)
    prepareTemporaryFolder();
    QVERIFY(ScreenRecorder::instance()->recordVideo());
    CRecoderCallback* callback = FakeEngine::instance().callbacks().recoder;
    QSignalSpy ended(SignalsTransfer::instance(), &SignalsTransfer::RREndDrag);
    // Dragged partly below the display: kept inside it in display coordinates, then placed on the screen.
    FakeEngine::fireFromThread([callback] { callback->OnRecordingRegionEndDrag(CRect { 3320, 850, 3420, 950 }); });
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().toRect(), QRect(3260, 800, 100, 100));
    // From another thread the region is stored later through the event loop, so this comparison
    // has to wait while the signal could be checked at once.
    QTRY_COMPARE(RecordParameter::instance()->getVideoRect(), QRect(1340, 800, 100, 100));

    // Called on the UI thread, the region is stored at once.
    callback->OnRecordingRegionEndDrag(CRect { 1920, 0, 2120, 100 });
    QCOMPARE(RecordParameter::instance()->getVideoRect(), QRect(0, 0, 200, 100));
    QCOMPARE(ended.last().first().toRect(), QRect(1920, 0, 200, 100));
}

// The undo and redo states are kept for isCanUndo and isCanRedo, and the number is passed on as a
// signal. The canvas callback is fetched after start, which is when the canvas is made.
void TstScreenRecorder::canvasCallbacks()
{
    prepareTemporaryFolder();
    ScreenRecorder* recorder = ScreenRecorder::instance();
    QVERIFY(recorder->recordVideo());
    recorder->start();
    CScreenCanvasCallback* canvas = FakeEngine::instance().callbacks().canvas;
    QVERIFY(canvas);
    QSignalSpy numbers(SignalsTransfer::instance(), &SignalsTransfer::canvasNumChange);
    FakeEngine::fireFromThread([canvas] {
        canvas->OnUndoRedoEnabled(true, false);
        canvas->OnNumberChanged(4);
    });
    QVERIFY(recorder->isCanUndo());
    QVERIFY(!recorder->isCanRedo());
    QCOMPARE(numbers.size(), 1);
    QCOMPARE(numbers.first().first().toInt(), 4);
}

// The foreign window has the same title but another process id, so the title alone must not be
// enough to include a window.
void TstScreenRecorder::cameraWindowAdded()
{
    WindowItem ours;
    ours.id = kOwnCameraWindow;
    ours.windowName = QStringLiteral("Webcam Recorder");
    ours.processId = int(QCoreApplication::applicationPid());
    WindowItem foreign = ours;
    foreign.id = 5;
    foreign.processId = ours.processId + 1;
    FakeEngine& engine = FakeEngine::instance();
    engine.setWindows({ foreign });
    ScreenRecorder::instance()->addCameraRecWindow();
    QCOMPARE(windowIdsOf("IncludeWindowAdd"), QList<int> {});
    engine.setWindows({ foreign, ours });
    ScreenRecorder::instance()->addCameraRecWindow();
    // The log covers both passes. A single id proves that the first pass added nothing and that
    // the foreign window, listed first, was skipped in the second.
    QCOMPARE(windowIdsOf("IncludeWindowAdd"), QList<int> { kOwnCameraWindow });
}

// The moc include after this line is needed because a class with Q_OBJECT is defined in a source
// file; it has to follow the class definition.
QTEST_MAIN(TstScreenRecorder)
#include "tst_screenrecorder.moc"
