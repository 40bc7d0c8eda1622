// Real recordings under Xvfb, checked with libavformat and libavcodec.

#include "core/FfmpegPtr.h"
#include "engine/ScreenCast.h"
#include "support/EngineAccount.h"
#include "support/RecordedPictures.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/resource.h>

using screencast::AVCodecContextPtr;
using screencast::AVFramePtr;
using screencast::AVInputPtr;
using screencast::AVPacketPtr;

namespace {

// The busy window covers exactly this rectangle from the screen's origin, so tests capture
// QRect(0, 0, busyWidth, busyHeight) and derive the expected picture size from the same two
// numbers.
constexpr int busyWidth = 640;
constexpr int busyHeight = 480;

// A window whose colour changes all the time, so that every frame slot has news.
class BusyWindow : public QWidget {
public:
    BusyWindow()
    {
        // Bypassing the window manager makes the geometry below hold to the pixel: nothing adds a
        // frame or moves the window, and captures address it by fixed screen coordinates. Staying
        // on top keeps other windows from covering the changing area.
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        setGeometry(0, 0, busyWidth, busyHeight);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        // Ten milliseconds is well under one slot at 30 pictures a second, about 33 ms, so the
        // window has normally been repainted before the next picture is due. The timer needs a
        // running event loop, which is why tests wait with QTest::qWait and not with a plain
        // sleep.
        m_timer.start(10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Both moduli keep the values in range however long the timer runs. The hue must stay
        // within 0 to 359: step 52 gives 364 and wraps to 4. The white square moves 5 pixels a
        // step and is back at the left edge at step 128, where 640 % 640 is 0.
        painter.fillRect(rect(), QColor::fromHsv((m_step * 7) % 360, 200, 200));
        painter.fillRect(QRect((m_step * 5) % width(), 100, 40, 40), Qt::white);
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

// A plain window of one colour.
class ColourWindow : public QWidget {
public:
    ColourWindow(QColor colour, QRect geometry)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        // The colour comes from the palette and not from a paintEvent, so a test can recolour a
        // window that is already shown by setting another palette. Without autoFillBackground the
        // palette's window colour would not be painted by the widget itself.
        QPalette palette;
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
        setAutoFillBackground(true);
        setGeometry(geometry);
    }
};

// Collects the errors a recorder reports, in order and with repeats, so that a test can check both
// which error came and that it came once. The mutex lets OnError run on another thread than the
// test that polls the list.
class Callback : public CRecoderCallback {
public:
    void OnError(SRErrorCode code) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors << code;
    }
    void OnRecordingRegionBeginDrag() override { }
    void OnRecordingRegionEndDrag(CRect) override { }
    QList<int> errors() const
    {
        // Returns a copy made under the lock, so the caller can compare it while further errors
        // are being added.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }

private:
    mutable std::mutex m_mutex;
    QList<int> m_errors;
};

// The overrides are private and empty: they can be reached only through the CDeviceNotifies
// pointer handed to scInitialize, and the tests ignore what they announce.
class NoNotices : public CDeviceNotifies {
    void OnDisplayChanged() override { }
    void OnAudioCaptureChanged() override { }
    void OnAudioRenderChanged() override { }
    void OnVideoCaptureChanged() override { }
};

// What probe found in a file. The defaults describe a file that could not be read, so check
// readable before trusting the rest: it is set last, after the packets were read. A readable file
// may still hold 0 frames, with both lengths at 0.
struct MediaFacts {
    bool readable = false;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    int frames = 0;
    double durationS = 0.0; // from the first picture's start to the last picture's end
    // The same as the stream's own length, which also knows how long the last
    // picture of a file cut into fragments lasts.
    double streamS = 0.0;

    // How long the pictures last: the stream's own length where the file gives
    // it, since a packet's duration is its time in decoding order, and an
    // encoder that reorders pictures shows another one last.
    double lengthS() const { return streamS > 0.0 ? streamS : durationS; }
};

// Reads the packets of the best video stream without decoding them, so frames counts stored
// packets and says nothing about whether they decode; tests that need that call pictureAt as well.
// A file that does not open, or has no video stream, comes back with readable false.
MediaFacts probe(const QString& path)
{
    MediaFacts facts;
    AVFormatContext* raw = nullptr;
    // On failure avformat_open_input frees the context itself, so the owning pointer takes over
    // only after success.
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return facts;
    AVInputPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return facts;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return facts;
    const AVStream* stream = input->streams[index];
    facts.codec = stream->codecpar->codec_id;
    facts.width = stream->codecpar->width;
    facts.height = stream->codecpar->height;
    // Durations as the file's timestamps give them: muxers keep the time between
    // pictures, not every packet's duration field.
    AVPacketPtr packet(av_packet_alloc());
    std::vector<int64_t> pts;
    int64_t lastDuration = 0; // of the picture shown last
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            // Packets arrive in decoding order, so the last one read need not be shown last. With
            // timestamps 0, 3, 1, 2 the duration kept is that of 3, the highest so far; 1 and 2 do
            // not replace it.
            if (pts.empty() || packet->pts > *std::max_element(pts.begin(), pts.end()))
                lastDuration = packet->duration;
            pts.push_back(packet->pts);
        }
        // The one packet is reused for the whole file. Each successful read gives it a new
        // reference to data, which has to be released before the next read, also for packets of
        // other streams.
        av_packet_unref(packet.get());
    }
    // Sorted, the front is the first picture shown and the back the last. For example, timestamps
    // 0, 512 and 1024 with a last duration of 512 and a time base of 1/15360 give 1536 / 15360,
    // which is 0.1 s.
    std::sort(pts.begin(), pts.end());
    facts.frames = int(pts.size());
    if (!pts.empty()) {
        facts.durationS = double(pts.back() + lastDuration - pts.front()) * av_q2d(stream->time_base);
        // Either value may be absent from a file. Then streamS stays 0 and lengthS falls back to
        // durationS. The end of the stream is start_time plus duration, and the first picture's
        // timestamp is taken off so that both lengths count from the same point.
        if (stream->duration != AV_NOPTS_VALUE && stream->start_time != AV_NOPTS_VALUE)
            facts.streamS = double(stream->start_time + stream->duration - pts.front()) * av_q2d(stream->time_base);
    }
    facts.readable = true;
    return facts;
}

// Turns a QRect into the engine's edges. QRect::right() and bottom() name the last pixel inside,
// while CRect takes the edge after it, hence the added 1: QRect(800, 100, 300, 300) has right()
// 1099 and becomes 800 to 1100.
VideoOpt videoOpt(QRect area, int codec, int quality = 3, int frameRate = 30)
{
    VideoOpt video;
    video.capture
        = CRect { double(area.left()), double(area.top()), double(area.right() + 1), double(area.bottom() + 1) };
    video.frameRate = frameRate;
    video.codec = codec;
    video.quality = quality;
    return video;
}

// Pixels of area brighter than a dark background: where a cursor was drawn.
int litPixels(const QImage& picture, QRect area)
{
    // The bounds are inclusive, as QRect's are: QRect(140, 140, 30, 30) tests columns and rows 140
    // to 169, 900 pixels. Each comparison adds 0 or 1. The area must lie inside the picture, since
    // pixel() needs valid coordinates.
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            lit += qGray(picture.pixel(x, y)) > 60;
    }
    return lit;
}

// Compares channel by channel, because lossy encoding and the conversion to YUV and back shift
// colours a little. With the default tolerance an expected red of 128 accepts 88 to 168; callers
// pass a smaller tolerance where the format should keep colours closely.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The child of the killed-recording test: records into path with the codec
// until killed, the busy window or (still) an area where nothing changes, and
// says "started" once the recording runs.
int recordUntilKilled(const QString& path, int codec, bool still)
{
    // Declared first so that it outlives the windows and the recorder below it.
    NoNotices notices;
    scInitialize(&notices);
    BusyWindow busy;
    busy.show();
    const QRect stillArea(800, 100, 300, 300);
    ColourWindow plain(Qt::darkCyan, stillArea);
    if (still)
        plain.show();
    // Waits for the window that will be recorded. The busy window is shown in both cases, but it
    // ends at column 639 and the still area starts at 800, so its changes never reach a still
    // recording.
    if (!QTest::qWaitForWindowExposed(still ? static_cast<QWidget*>(&plain) : &busy))
        return 1;
    Callback callback;
    // ProRes goes into a MOV file because the engine refuses it in MP4, as badRequestsAreRefused
    // checks.
    const int fileType = codec == RP_ProRes422 ? OutputVideo_MOV : OutputVideo_MP4;
    CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&callback, fileType, path,
        videoOpt(still ? stillArea : QRect(0, 0, busyWidth, busyHeight), codec), AudioOpt(), MouseOpt(), false,
        WindowListOption_None);
    if (!recorder)
        return 1;
    recorder->start();
    std::printf("started\n");
    // Standard output is a pipe to the parent here and therefore buffered. Without the flush the
    // word would stay in this process and the parent would give up waiting for it.
    std::fflush(stdout);
    // The wait runs the event loop, so the busy window goes on changing. The parent is expected to
    // kill the process during it; if nobody does, the child ends by itself after a minute.
    QTest::qWait(60'000);
    return 0;
}

} // namespace

// The tests share one engine, one busy window, one directory and one error list. Qt Test runs the
// slots in the order declared, with init before each test and each data row. m_callback is never
// cleared, so recordsEachFormat, which expects it empty, depends on no earlier recording having
// reported an error; tests that provoke errors on purpose use a Callback of their own. A test that
// closes the engine must open it again, because the following tests and cleanupTestCase count on
// it.
class TestScreenVideo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void recordsEachFormat_data();
    void recordsEachFormat();
    void gifKeepsItsColoursWhenAnEarlierPictureComesBack();
    void recordingStoppedAtOnceKeepsAPicture();
    void pauseIsLeftOutOfTheDuration();
    void cursorIsDrawnOnlyWhenAsked();
    void boxAroundThePointerStartsAtThePointer();
    void changesLeaveNoTraces();
    void watermarkIsBlendedIntoEveryPicture();
    void singleWindowIsFollowedAndItsCloseReported();
    void stillPicturesDuringRecording_data();
    void stillPicturesDuringRecording();
    void killedRecordingStillDecodes_data();
    void killedRecordingStillDecodes();
    void writeFailureReportsErrorTwoOnce();
    void recordingWithoutPicturesLeavesNoFile();
    void failedStartLeavesNoFile();
    void onePathIsRecordedByOneRecorderAtATime();
    void badRequestsAreRefused();
    void theEngineRecordsAgainAfterItWasReopened();

private:
    // Records the busy window's area for durationMs; false when the engine refused.
    bool record(const QString& path, int fileType, VideoOpt video, int durationMs, MouseOpt mouse = MouseOpt());

    QString logPath() const { return m_dir.filePath(QStringLiteral("engine.log")); }

    NoNotices m_notices;
    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/video-test-XXXXXX") };
    std::unique_ptr<BusyWindow> m_busy;
    Callback m_callback;
};

void TestScreenVideo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The log is set up before the engine starts. Tests later read from it what the engine says it
    // recorded and hold the file against that.
    QVERIFY(engineaccount::logInto(logPath()));
    QCOMPARE(scInitialize(&m_notices), 0);
    m_busy = std::make_unique<BusyWindow>();
    m_busy->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_busy.get()));
}

void TestScreenVideo::cleanupTestCase()
{
    m_busy.reset();
    scUninitialize();
}

// Window lists and watermark are global to the engine and outlast a recording. Clearing them
// before each test, not at the end of the one that set them, also works when that test returned
// early from a failed check.
void TestScreenVideo::init()
{
    IncludeWindowClear();
    ExcludeWindowClear();
    SetWatermark(QString(), 0, 0, 0, 0);
}

bool TestScreenVideo::record(const QString& path, int fileType, VideoOpt video, int durationMs, MouseOpt mouse)
{
    CBasePtr<CScreenRecoderObject> recorder
        = scVideoRecord(&m_callback, fileType, path, video, AudioOpt(), mouse, false, WindowListOption_None);
    if (!recorder)
        return false;
    recorder->start();
    QTest::qWait(durationMs);
    // Dropping the last reference ends the recording. Callers open the file as soon as this
    // function returns, so it has to be finished by then.
    recorder = nullptr;
    return true;
}

void TestScreenVideo::theEngineRecordsAgainAfterItWasReopened()
{
    // Linux lists each thread of the process as a directory under /proc/self/task, so the number
    // of entries is the number of threads.
    const auto threadCount
        = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    // The baseline is taken with the engine closed, so it counts only threads that belong to Qt
    // and the test itself. An engine that left a thread behind would show as a higher count after
    // a round.
    scUninitialize();
    const int threadsClosed = threadCount();
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(scInitialize(&m_notices), 0);
        const QString path = m_dir.filePath(QStringLiteral("reopened%1.mp4").arg(round));
        QVERIFY(record(path, OutputVideo_MP4, videoOpt(QRect(0, 0, 320, 240), RP_H264), 500));
        QVERIFY(probe(path).frames > 0);
        scUninitialize();
        // Retried for a while instead of compared once, since a thread that is ending may still be
        // listed for a moment.
        QTRY_COMPARE(threadCount(), threadsClosed);
    }
    // Leaves the engine open again, as cleanupTestCase closes it once more.
    QCOMPARE(scInitialize(&m_notices), 0);
}

// frameRate is what the test asks for and recordedRate what the file should hold; they differ only
// in the last row.
void TestScreenVideo::recordsEachFormat_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("frameRate");
    QTest::addColumn<int>("recordedRate");
    QTest::addColumn<int>("expectedCodec");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("mp4 h264") << int(OutputVideo_MP4) << int(RP_H264) << 30 << 30 << int(AV_CODEC_ID_H264) << ".mp4";
    QTest::newRow("mp4 hevc") << int(OutputVideo_MP4) << int(RP_HEVC) << 30 << 30 << int(AV_CODEC_ID_HEVC) << ".mp4";
    QTest::newRow("mov prores") << int(OutputVideo_MOV) << int(RP_ProRes422) << 25 << 25 << int(AV_CODEC_ID_PRORES)
                                << ".mov";
    QTest::newRow("gif") << int(OutputVideo_GIF) << int(RP_GIFCodec) << 10 << 10 << int(AV_CODEC_ID_GIF) << ".gif";
    // Pictures closer than a hundredth of a second apart cannot be timed in a GIF.
    QTest::newRow("gif at 120 fps") << int(OutputVideo_GIF) << int(RP_GIFCodec) << 120 << 50 << int(AV_CODEC_ID_GIF)
                                    << ".gif";
}

void TestScreenVideo::recordsEachFormat()
{
    QFETCH(int, fileType);
    QFETCH(int, codec);
    QFETCH(int, frameRate);
    QFETCH(int, recordedRate);
    QFETCH(int, expectedCodec);
    QFETCH(QString, suffix);
    const QString path = m_dir.filePath(QStringLiteral("format") + suffix);
    // An odd width: the picture loses its last column where chroma needs even sides.
    const QRect area(0, 0, busyWidth - 1, busyHeight);
    // The clock starts before the recorder exists and is read after it was released, so wallS is
    // an upper bound for the recorded time however slow the machine is.
    QElapsedTimer wall;
    wall.start();
    QVERIFY(record(path, fileType, videoOpt(area, codec, 3, frameRate), 3000));
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    const MediaFacts facts = probe(path);
    QVERIFY(facts.readable);
    QCOMPARE(int(facts.codec), expectedCodec);
    // The area is 639 wide. GIF has no chroma planes to halve and keeps all 639 columns; the other
    // codecs record 638. The height of 480 is even and stays.
    QCOMPARE(facts.width, codec == RP_GIFCodec ? busyWidth - 1 : busyWidth - 2);
    QCOMPARE(facts.height, busyHeight);
    const engineaccount::Recording account = engineaccount::lastScreenRecording(logPath());
    // The file is held against the engine's own account and not against the 3000 ms waited, so a
    // machine that starts or stops slowly does not fail the test.
    engineaccount::verifyFileMatches(account, facts.frames, facts.lengthS(), recordedRate);
    QVERIFY2(account.recordedS <= wallS,
        qPrintable(QStringLiteral("%1 s recorded in %2 s").arg(account.recordedS).arg(wallS)));
    QVERIFY(m_callback.errors().isEmpty());
}

void TestScreenVideo::gifKeepsItsColoursWhenAnEarlierPictureComesBack()
{
    // The first picture's palette is the file's global one: a later picture of
    // the same content uses it again, right after a picture with its own palette.
    const QRect area(800, 100, 300, 200);
    const QColor firstColour(190, 50, 30);
    ColourWindow first(firstColour, area);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    // Covers the same area as the first window but is not shown yet. Showing it replaces the whole
    // picture, and hiding it brings back the first window's content unchanged.
    ColourWindow second(QColor(30, 60, 190), area);
    const QString path = m_dir.filePath(QStringLiteral("comeback.gif"));
    CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&m_callback, OutputVideo_GIF, path,
        videoOpt(area, RP_GIFCodec, 6, 10), AudioOpt(), MouseOpt(), false, WindowListOption_None);
    QVERIFY(recorder);
    recorder->start();
    QTest::qWait(600);
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QTest::qWait(600);
    second.hide();
    QTest::qWait(600);
    recorder = nullptr;
    // The recording lasts around 1.8 s, so 100 s lies far beyond its end and stands for the
    // picture left at the end. Both times must give the first colour, and with a tolerance of 8 a
    // picture drawn with the other palette would not pass.
    for (double atS : { 0.0, 100.0 }) {
        const QImage picture = pictureAt(path, atS);
        QCOMPARE(picture.size(), area.size());
        QVERIFY2(near(picture.pixelColor(150, 100), firstColour, 8), qPrintable(picture.pixelColor(150, 100).name()));
    }
}

void TestScreenVideo::recordingStoppedAtOnceKeepsAPicture()
{
    const QString path = m_dir.filePath(QStringLiteral("instant.mp4"));
    CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&m_callback, OutputVideo_MP4, path,
        videoOpt(QRect(0, 0, busyWidth, busyHeight), RP_H264), AudioOpt(), MouseOpt(), false, WindowListOption_None);
    QVERIFY(recorder);
    recorder->start();
    // Released straight after start, with no wait in between. The file must still hold exactly one
    // picture, and one that decodes.
    recorder = nullptr;
    const MediaFacts facts = probe(path);
    QVERIFY(facts.readable);
    QCOMPARE(facts.frames, 1);
    QVERIFY(!pictureAt(path, 0.0).isNull());
}

void TestScreenVideo::pauseIsLeftOutOfTheDuration()
{
    const QString path = m_dir.filePath(QStringLiteral("paused.mp4"));
    CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&m_callback, OutputVideo_MP4, path,
        videoOpt(QRect(0, 0, busyWidth, busyHeight), RP_H264), AudioOpt(), MouseOpt(), false, WindowListOption_None);
    QVERIFY(recorder);
    QElapsedTimer wall;
    wall.start();
    recorder->start();
    QTest::qWait(1500);
    recorder->pause();
    QElapsedTimer paused;
    // The pause is timed from after pause() returned to before resume() is called, so pausedS is
    // never longer than the real pause. That makes wallS - pausedS an upper bound for what was
    // recorded: with 1.5 s, 2 s and 1.5 s it is about 3 s, and a recording that counted the pause
    // would come to about 5 s.
    paused.start();
    QTest::qWait(2000);
    const double pausedS = double(paused.nsecsElapsed()) / 1e9;
    recorder->resume();
    QTest::qWait(1500);
    recorder = nullptr;
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    const MediaFacts facts = probe(path);
    const engineaccount::Recording account = engineaccount::lastScreenRecording(logPath());
    engineaccount::verifyFileMatches(account, facts.frames, facts.lengthS(), 30, 0.0, engineaccount::Pauses::Resumed);
    QVERIFY2(account.recordedS <= wallS - pausedS,
        qPrintable(
            QStringLiteral("%1 s recorded in %2 s with %3 s paused").arg(account.recordedS).arg(wallS).arg(pausedS)));
}

void TestScreenVideo::cursorIsDrawnOnlyWhenAsked()
{
    // A still black area with the pointer in its middle.
    ColourWindow black(Qt::black, QRect(800, 100, 300, 300));
    black.show();
    QVERIFY(QTest::qWaitForWindowExposed(&black));
    // On the screen (950, 250) is (150, 150) in the picture, as the area starts at (800, 100). The
    // box searched below, 140 to 169 both ways, surrounds that point. The short wait lets the move
    // take effect before the recording starts.
    QCursor::setPos(950, 250);
    QTest::qWait(200);
    const QRect area(800, 100, 300, 300);
    for (bool drawn : { false, true }) {
        const QString path = m_dir.filePath(QStringLiteral("cursor%1.mp4").arg(drawn));
        MouseOpt mouse;
        mouse.recordCursor = drawn;
        QVERIFY(record(path, OutputVideo_MP4, videoOpt(area, RP_H264, 6), 1000, mouse));
        const QImage picture = pictureAt(path, 0.5);
        QCOMPARE(picture.size(), QSize(300, 300));
        const int lit = litPixels(picture, QRect(140, 140, 30, 30));
        // Without the cursor not one pixel may be lit, as the window is plain black. With it more
        // than ten are asked for, which does not depend on the exact shape of the cursor theme.
        QVERIFY2(drawn ? lit > 10 : lit == 0, qPrintable(QStringLiteral("%1 lit pixels").arg(lit)));
        // Far from the pointer nothing is drawn either way.
        QVERIFY(qGray(picture.pixel(20, 20)) < 30);
    }
}

void TestScreenVideo::changesLeaveNoTraces()
{
    // Only what changed is converted again: a pointer that moved leaves nothing
    // behind, and a small window that appears and changes colour shows its last colour.
    ColourWindow black(Qt::black, QRect(800, 100, 300, 300));
    black.show();
    QVERIFY(QTest::qWaitForWindowExposed(&black));
    // In the picture the pointer starts at (50, 50) and is later moved to (250, 50). The two boxes
    // checked at the end surround these places: the old one must be fully dark and the new one
    // lit.
    QCursor::setPos(850, 150);
    QTest::qWait(200);
    MouseOpt mouse;
    mouse.recordCursor = true;
    const QString path = m_dir.filePath(QStringLiteral("changes.mp4"));
    CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&m_callback, OutputVideo_MP4, path,
        videoOpt(QRect(800, 100, 300, 300), RP_H264, 6), AudioOpt(), mouse, false, WindowListOption_None);
    QVERIFY(recorder);
    recorder->start();
    QTest::qWait(400);
    // In the picture the patch covers columns 200 to 239 and rows 200 to 229, so the pixel read at
    // (220, 215) is its middle. It appears while the recording runs and turns green after about
    // 300 ms.
    ColourWindow patch(Qt::red, QRect(1000, 300, 40, 30));
    patch.show();
    QVERIFY(QTest::qWaitForWindowExposed(&patch));
    QTest::qWait(300);
    QPalette green;
    green.setColor(QPalette::Window, Qt::green);
    // Only the colour changes here, not the geometry, so the engine has to notice new content
    // inside a window that stayed where it was.
    patch.setPalette(green);
    QCursor::setPos(1050, 150);
    QTest::qWait(600);
    recorder = nullptr;
    const QImage last = lastPicture(path);
    QCOMPARE(last.size(), QSize(300, 300));
    QCOMPARE(litPixels(last, QRect(45, 45, 30, 30)), 0);
    const int litAtNewPlace = litPixels(last, QRect(245, 45, 30, 30));
    QVERIFY2(litAtNewPlace > 10, qPrintable(QString::number(litAtNewPlace)));
    QVERIFY2(near(last.pixelColor(220, 215), Qt::green), qPrintable(last.pixelColor(220, 215).name()));
    QVERIFY(near(last.pixelColor(150, 150), Qt::black));
}

void TestScreenVideo::boxAroundThePointerStartsAtThePointer()
{
    // The program asks for a box at (0, 0), over the busy window; the pointer is far away.
    const QColor colour(0, 170, 90);
    // The pointer stands 200 pixels from the window's left and top edges and 199 from its last
    // column and row. Any box of 200 by 200 that contains the pointer therefore lies wholly inside
    // the window, and the pixel checked has its colour.
    ColourWindow window(colour, QRect(1300, 600, 400, 400));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCursor::setPos(1500, 800);
    QTest::qWait(200);
    MouseOpt mouse;
    mouse.mouseMethod = MouseMethod_Fixed;
    const QString path = m_dir.filePath(QStringLiteral("around.mp4"));
    QVERIFY(record(path, OutputVideo_MP4, videoOpt(QRect(0, 0, 200, 200), RP_H264), 600, mouse));
    // Time 0 matters: the first picture must already show the box at the pointer, not one on its
    // way there from (0, 0).
    const QImage first = pictureAt(path, 0.0);
    QCOMPARE(first.size(), QSize(200, 200));
    QVERIFY2(near(first.pixelColor(20, 20), colour), qPrintable(first.pixelColor(20, 20).name()));
}

void TestScreenVideo::watermarkIsBlendedIntoEveryPicture()
{
    ColourWindow black(Qt::black, QRect(800, 100, 300, 300));
    black.show();
    QVERIFY(QTest::qWaitForWindowExposed(&black));
    QImage mark(10, 10, QImage::Format_ARGB32);
    mark.fill(QColor(255, 0, 0, 128)); // half-transparent red, drawn at four times its size
    const QString markPath = m_dir.filePath(QStringLiteral("mark.png"));
    QVERIFY(mark.save(markPath));
    // The mark fills columns 20 to 59 and rows 30 to 69. The pixel (40, 50) is in its middle,
    // where red at 128 of 255 over black gives about (128, 0, 0); (70, 50) lies right of it and
    // must stay black.
    SetWatermark(markPath, 20, 30, 40, 40);
    const QString path = m_dir.filePath(QStringLiteral("watermark.mp4"));
    QVERIFY(record(path, OutputVideo_MP4, videoOpt(QRect(800, 100, 300, 300), RP_H264, 6), 1000));
    for (double atS : { 0.0, 0.8 }) {
        const QImage picture = pictureAt(path, atS);
        QVERIFY2(near(picture.pixelColor(40, 50), QColor(128, 0, 0)), qPrintable(picture.pixelColor(40, 50).name()));
        QVERIFY(near(picture.pixelColor(70, 50), Qt::black));
    }
    // Switched off, the next recording has none.
    SetWatermark(QString(), 0, 0, 0, 0);
    const QString plainPath = m_dir.filePath(QStringLiteral("plain.mp4"));
    QVERIFY(record(plainPath, OutputVideo_MP4, videoOpt(QRect(800, 100, 300, 300), RP_H264, 6), 600));
    QVERIFY(near(pictureAt(plainPath, 0.2).pixelColor(40, 50), Qt::black));
}

void TestScreenVideo::singleWindowIsFollowedAndItsCloseReported()
{
    // Odd sides: the picture drops a column and a row, which is no resize.
    auto window = std::make_unique<ColourWindow>(QColor(0, 200, 0), QRect(1000, 500, 321, 241));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(200);
    IncludeWindowAdd(quint32(window->winId()));
    const QString path = m_dir.filePath(QStringLiteral("window.mp4"));
    Callback callback;
    // The capture area of 100 by 100 deliberately differs from the window's size. The file is
    // expected to be 320 by 240, so the size has to come from the window.
    VideoOpt video = videoOpt(QRect(0, 0, 100, 100), RP_H264);
    video.window = CRect { 0, 0, 321, 241 };
    CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(
        &callback, OutputVideo_MP4, path, video, AudioOpt(), MouseOpt(), false, WindowListOption_Single);
    QVERIFY(recorder);
    recorder->start();
    QTest::qWait(800);
    window->move(1200, 700); // it is followed
    QTest::qWait(800);
    // Destroying the widget closes its window on the X server while the recording still runs. The
    // recorder must report that once, and what was recorded until then must stay readable.
    window.reset();
    QTRY_COMPARE_WITH_TIMEOUT(callback.errors(), QList<int>({ SRError_WindowClosed }), 3000);
    recorder = nullptr;
    const MediaFacts facts = probe(path);
    QCOMPARE(QSize(facts.width, facts.height), QSize(320, 240));
    // The window moves after about 0.8 s, so 0.4 s looks at it in the old place and 1.2 s in the
    // new one. Its colour in the middle of both pictures shows that the capture went along.
    for (double atS : { 0.4, 1.2 })
        QVERIFY(near(pictureAt(path, atS).pixelColor(160, 120), QColor(0, 200, 0)));
}

void TestScreenVideo::stillPicturesDuringRecording_data()
{
    QTest::addColumn<int>("imageType");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("png") << int(ImageFile_PNG) << ".png";
    QTest::newRow("jpg") << int(ImageFile_JPG) << ".jpg";
    QTest::newRow("bmp") << int(ImageFile_BMP) << ".bmp";
    QTest::newRow("gif") << int(ImageFile_GIF) << ".gif";
    QTest::newRow("tiff") << int(ImageFile_TIFF) << ".tiff";
}

void TestScreenVideo::stillPicturesDuringRecording()
{
    QFETCH(int, imageType);
    QFETCH(QString, suffix);
    ColourWindow blue(QColor(0, 0, 220), QRect(800, 100, 300, 300));
    blue.show();
    QVERIFY(QTest::qWaitForWindowExposed(&blue));
    CBasePtr<CScreenRecoderObject> recorder
        = scVideoRecord(&m_callback, OutputVideo_MP4, m_dir.filePath(QStringLiteral("still.mp4")),
            videoOpt(QRect(800, 100, 300, 300), RP_H264), AudioOpt(), MouseOpt(), false, WindowListOption_None);
    QVERIFY(recorder);
    recorder->start();
    // A still picture is there once the first picture is captured.
    const QString path = m_dir.filePath(QStringLiteral("still") + suffix);
    // Asks again until the engine returns 0, because the first calls may come before a picture was
    // captured. The video goes to still.mp4 in each row, which works because the row before has
    // released its recorder.
    QTRY_COMPARE(recorder->stillPicture(path, imageType), 0);
    QTRY_VERIFY(recorder->size() > 0);
    recorder = nullptr;
    // Read back with FFmpeg, which knows all five formats.
    const QImage picture = pictureAt(path, 0);
    QCOMPARE(picture.size(), QSize(300, 300));
    QVERIFY2(near(picture.pixelColor(150, 150), QColor(0, 0, 220)), qPrintable(picture.pixelColor(150, 150).name()));
    QCOMPARE(recorder.isNull(), true);
}

void TestScreenVideo::killedRecordingStillDecodes_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<bool>("still");
    QTest::addColumn<int>("killAfterMs");
    // Five rows for each kind of screen, three for H.264 and one each for HEVC and ProRes, make
    // ten in all. The kill times must stay above 1000 ms, as the test subtracts a second from
    // them.
    for (bool still : { false, true }) {
        const char* screen = still ? "still" : "busy";
        for (int killAfterMs : { 2000, 3500, 5000 })
            QTest::addRow("h264 %s %d ms", screen, killAfterMs) << int(RP_H264) << still << killAfterMs;
        // Encoders that hold several pictures back.
        QTest::addRow("hevc %s", screen) << int(RP_HEVC) << still << 3500;
        QTest::addRow("prores %s", screen) << int(RP_ProRes422) << still << 3500;
    }
}

void TestScreenVideo::killedRecordingStillDecodes()
{
    QFETCH(int, codec);
    QFETCH(bool, still);
    QFETCH(int, killAfterMs);
    const QString path = m_dir.filePath(QStringLiteral("killed%1-%2-%3%4")
                                            .arg(codec)
                                            .arg(still)
                                            .arg(killAfterMs)
                                            .arg(codec == RP_ProRes422 ? ".mov" : ".mp4"));
    // Records in a separate process, this same program started with the option main looks for, so
    // that SIGKILL can end it without a destructor or a flush running and the test survives to
    // inspect the file.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--record-until-killed"), path, QString::number(codec),
            still ? QStringLiteral("still") : QStringLiteral("busy") });
    QVERIFY(child.waitForReadyRead(10'000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("started"));
    // The file is written as it goes: a copy taken a second before the kill already plays, and
    // the kill takes nothing of it away. How far a file may lag its recording is a speed goal
    // (bench/record's kill_loss_s): under load an encoder that holds pictures back writes late.
    QTest::qWait(killAfterMs - 1000);
    const QString copy = path + QStringLiteral(".before-kill");
    MediaFacts before;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // QFile::copy does not overwrite, so the copy of the previous attempt has to go first. The
        // copy is probed instead of the file itself, which keeps growing while it is read.
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
        before = probe(copy);
        if (before.readable && before.frames > 0)
            break;
        QVERIFY2(waited.elapsed() < 60'000, "no picture reached the file while recording");
        QTest::qWait(100);
    }
    // Together with the wait above this puts the kill at about killAfterMs when the first copy was
    // readable at once, and later when it took more attempts.
    QTest::qWait(1000);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    const MediaFacts facts = probe(path);
    QVERIFY(facts.readable);
    QVERIFY2(facts.frames >= before.frames,
        qPrintable(QStringLiteral("%1 pictures after the kill, %2 before").arg(facts.frames).arg(before.frames)));
    QVERIFY2(facts.lengthS() >= before.lengthS(),
        qPrintable(QStringLiteral("%1 s after the kill, %2 s before").arg(facts.lengthS()).arg(before.lengthS())));
    // A point 0.05 s before the end is one and a half pictures back at 30 a second, so this
    // decodes near the end of the file, where a cut would do its damage.
    QVERIFY(!pictureAt(path, facts.durationS - 0.05).isNull());
}

void TestScreenVideo::recordingWithoutPicturesLeavesNoFile()
{
    // Released before it started, or paused before its first picture.
    for (bool started : { false, true }) {
        const QString path = m_dir.filePath(QStringLiteral("nothing%1.mp4").arg(started));
        CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&m_callback, OutputVideo_MP4, path,
            videoOpt(QRect(0, 0, 320, 240), RP_H264), AudioOpt(), MouseOpt(), false, WindowListOption_None);
        QVERIFY(recorder);
        // scVideoRecord creates the file before start is called, so the recorder has to remove it
        // again when no picture came.
        QVERIFY(QFile::exists(path));
        if (started) {
            recorder->start();
            // Paused right after the start, before a first picture is due to be taken. A recorder
            // released at this point without the pause keeps one picture, as
            // recordingStoppedAtOnceKeepsAPicture checks.
            recorder->pause();
            QTest::qWait(300);
        }
        recorder = nullptr;
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    }
}

void TestScreenVideo::failedStartLeavesNoFile()
{
    // No room for the file's header: the disk refuses its first bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // back to its old value without privileges.
    limited.rlim_cur = 0;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString path = m_dir.filePath(QStringLiteral("noroom.mp4"));
    CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&m_callback, OutputVideo_MP4, path,
        videoOpt(QRect(0, 0, 320, 240), RP_H264), AudioOpt(), MouseOpt(), false, WindowListOption_None);
    // Put back before the checks, because a failed QVERIFY returns at once and the limit would
    // then stop the later tests from writing files.
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!recorder);
    QVERIFY(!QFile::exists(path));
}

void TestScreenVideo::onePathIsRecordedByOneRecorderAtATime()
{
    const QString path = m_dir.filePath(QStringLiteral("shared.mp4"));
    // Another spelling of the same file. The second recorder must be refused although the two
    // strings differ.
    const QString samePath = m_dir.filePath(QStringLiteral("./shared.mp4"));
    auto recordInto = [&](const QString& file) {
        return scVideoRecord(&m_callback, OutputVideo_MP4, file, videoOpt(QRect(0, 0, 320, 240), RP_H264), AudioOpt(),
            MouseOpt(), false, WindowListOption_None);
    };
    CBasePtr<CScreenRecoderObject> first = recordInto(path);
    QVERIFY(first);
    first->start();
    QTest::qWait(300);
    QVERIFY(!recordInto(samePath));
    QTest::qWait(300);
    first = nullptr;
    // The refused second recorder left the first one's file whole: it holds what the first
    // recorded (how much that is depends on how busy the machine was, not on the refusal).
    const MediaFacts facts = probe(path);
    QVERIFY(facts.readable);
    engineaccount::verifyFileMatches(engineaccount::lastScreenRecording(logPath()), facts.frames, facts.lengthS(), 30);
    // Once the first let go, the path can be recorded again.
    CBasePtr<CScreenRecoderObject> second = recordInto(path);
    QVERIFY(second);
}

void TestScreenVideo::writeFailureReportsErrorTwoOnce()
{
    // A file size limit makes the disk refuse writes, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // The 64 KiB leave room for the file to be opened and the recording to start, unlike the limit
    // of 0 in failedStartLeavesNoFile. The pictures of a window that keeps changing soon exceed
    // it.
    limited.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    Callback callback;
    CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&callback, OutputVideo_MOV,
        m_dir.filePath(QStringLiteral("full.mov")), videoOpt(QRect(0, 0, busyWidth, busyHeight), RP_ProRes422),
        AudioOpt(), MouseOpt(), false, WindowListOption_None);
    QVERIFY(recorder);
    recorder->start();
    QTRY_COMPARE_WITH_TIMEOUT(callback.errors(), QList<int>({ SRError_WriteFile }), 5000);
    // Gives a second report time to arrive. The limit also stays on while the recorder is
    // released, so the final writes fail too, and even then the list must still hold a single
    // error.
    QTest::qWait(500);
    recorder = nullptr;
    setrlimit(RLIMIT_FSIZE, &saved);
    QCOMPARE(callback.errors(), QList<int>({ SRError_WriteFile }));
}

namespace {

// The base frame rate of the file's picture stream: what every timestamp is a
// multiple of, whether or not pictures were held over slots.
double baseFrameRate(const QString& path)
{
    // Returns 0 where the file cannot be read or has no video stream. No recording has that rate,
    // so the comparison with 120 fails then as well.
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return 0.0;
    AVInputPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return 0.0;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    return index < 0 ? 0.0 : av_q2d(input->streams[index]->r_frame_rate);
}

// Sets the edges as doubles directly, for values a QRect cannot hold, such as NaN, infinity or
// 3e9. The empty QRect only fills the other fields with their defaults, and its capture is
// replaced at once.
VideoOpt withCapture(double left, double top, double right, double bottom)
{
    VideoOpt video = videoOpt(QRect(), RP_H264);
    video.capture = CRect { left, top, right, bottom };
    return video;
}

} // namespace

void TestScreenVideo::badRequestsAreRefused()
{
    const QString path = m_dir.filePath(QStringLiteral("refused.mp4"));
    // If the engine accepts a request, the recorder it returns is a temporary that is dropped
    // within the same statement, unstarted, so the path is free for the next call.
    auto refused = [&](int fileType, VideoOpt video, WindowListOption option, MouseOpt mouse = MouseOpt()) {
        return !scVideoRecord(&m_callback, fileType, path, video, AudioOpt(), mouse, false, option);
    };
    QVERIFY(refused(OutputVideo_MP4, videoOpt(QRect(0, 0, 200, 200), RP_ProRes422), WindowListOption_None));
    QVERIFY(refused(OutputVideo_MP4, videoOpt(QRect(0, 0, 200, 200), RP_H264, 0), WindowListOption_None));
    // Needs a screen that ends before 3000 in at least one direction, so that no part of the area
    // is visible.
    QVERIFY(refused(OutputVideo_MP4, videoOpt(QRect(3000, 3000, 200, 200), RP_H264), WindowListOption_None));
    // A single-window recording without a window to record.
    QVERIFY(refused(OutputVideo_MP4, videoOpt(QRect(0, 0, 200, 200), RP_H264), WindowListOption_Single));
    // A folder that does not exist.
    QVERIFY(!scVideoRecord(&m_callback, OutputVideo_MP4, m_dir.filePath(QStringLiteral("none/x.mp4")),
        videoOpt(QRect(0, 0, 200, 200), RP_H264), AudioOpt(), MouseOpt(), false, WindowListOption_None));

    // Capture rectangles that are none, also where the area follows the pointer.
    // Every one accepted is listed, so that a failure names them all.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    MouseOpt following;
    following.mouseMethod = MouseMethod_Follow;
    // An int ends at 2147483647, so 3e9 does not fit. In the last row both edges fit but the width
    // of 4e9 does not, so checking the edges alone is not enough. NaN makes each ordered
    // comparison false, and a test such as right <= left would let it pass. Some rows follow the
    // pointer, where the position asked for matters less but the size still has to be valid.
    const struct {
        const char* name;
        VideoOpt video;
        MouseOpt mouse;
    } rectangles[] = {
        { "inverted", withCapture(500, 500, 100, 100), MouseOpt() },
        { "inverted, following the pointer", withCapture(500, 500, 100, 100), following },
        { "right before left", withCapture(500, 100, 100, 400), MouseOpt() },
        { "NaN", withCapture(nan, 0, 200, 200), MouseOpt() },
        { "NaN, following the pointer", withCapture(0, 0, 200, nan), following },
        { "infinite", withCapture(0, 0, infinity, 200), MouseOpt() },
        { "beyond int", withCapture(0, 0, 3e9, 200), MouseOpt() },
        { "beyond int on the left", withCapture(-3e9, 0, 200, 200), MouseOpt() },
        { "wider than int", withCapture(-2e9, 0, 2e9, 200), following },
    };
    QStringList accepted;
    for (const auto& rectangle : rectangles) {
        if (!refused(OutputVideo_MP4, rectangle.video, WindowListOption_None, rectangle.mouse))
            accepted << QString::fromLatin1(rectangle.name);
    }
    QVERIFY2(accepted.isEmpty(), qPrintable(QStringLiteral("accepted: ") + accepted.join(QStringLiteral("; "))));
    // Partly off the screen is clipped, not refused.
    QVERIFY(!refused(OutputVideo_MP4, withCapture(-100, -100, 300, 300), WindowListOption_None));

    // The smallest int is listed besides -5 because it has no positive counterpart: negating it
    // overflows.
    for (int frameRate : { 0, -5, std::numeric_limits<int>::min() })
        QVERIFY2(
            refused(OutputVideo_MP4, videoOpt(QRect(0, 0, 200, 200), RP_H264, 3, frameRate), WindowListOption_None),
            qPrintable(QString::number(frameRate)));
    // More than the highest rate records at the highest, not at some default.
    for (int frameRate : { 144, std::numeric_limits<int>::max() }) {
        const QString fast = m_dir.filePath(QStringLiteral("fast%1.mp4").arg(frameRate));
        QVERIFY(record(fast, OutputVideo_MP4, videoOpt(QRect(0, 0, 200, 200), RP_H264, 3, frameRate), 500));
        // Both 144 and the largest int must end at 120, the highest rate, and not at the default
        // of 30.
        QCOMPARE(baseFrameRate(fast), 120.0);
    }
}

int main(int argc, char** argv)
{
    // Created before the arguments are looked at, since the recording child shows windows too.
    QApplication app(argc, argv);
    // The five arguments are the program's name, the option, the path, the codec number and
    // "still" or "busy", as killedRecordingStillDecodes passes them. This has to come before Qt
    // Test parses the arguments, as it does not know the option.
    if (argc == 5 && QByteArray(argv[1]) == "--record-until-killed")
        return recordUntilKilled(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), QByteArray(argv[4]) == "still");
    TestScreenVideo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screencast_video.moc"
