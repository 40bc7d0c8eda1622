/*
 * Runs the recorder's window search, region selection and recording on an X11 screen. The
 * selection tests drag the pointer with xdotool and read the rectangle from the endSelectRegion
 * signal; the recording test writes a file with a pause in it and has FFmpeg decode it from start
 * to end through probe(). The services are shared single objects, so a test hides the region box
 * again before it checks its results. Waits keep the event loop running, which the windows need to
 * react to the pointer.
 */
#include "RecordingWorld.h"
#include "core/FfmpegPtr.h"
#include "foundation/SignalsTransfer.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "recorder/ScreenRegion.h"
#include "support/ShownWindows.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {
// What a decoder makes of a whole file.
struct MediaProbe {
    // Turns true only once a decoder for the video stream is open; until then the other fields
    // keep their defaults.
    bool opened = false;
    int width = 0;
    int height = 0;
    double durationSeconds = 0.0;
    int decodedFrames = 0;
    bool decodeErrors = false;
};

int receiveAll(AVCodecContext* decoder, AVFrame* frame)
{
    int frames = 0;
    // Any other result ends the loop, be it a need for more input, the end of the stream or an
    // error.
    while (avcodec_receive_frame(decoder, frame) == 0)
        ++frames;
    return frames;
}

MediaProbe probe(const QString& path)
{
    MediaProbe result;
    AVFormatContext* rawFormat = nullptr;
    if (avformat_open_input(&rawFormat, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return result;
    // Takes ownership at once, so each return below closes the file.
    const screencast::AVInputPtr format(rawFormat);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return result;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (streamIndex < 0)
        return result;
    const AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    const screencast::AVCodecContextPtr decoder(avcodec_alloc_context3(codec));
    // The codec may be null up to here, as a context can be allocated without one; it is tested
    // before anything uses it.
    if (!codec || !decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return result;
    result.opened = true;
    result.width = stream->codecpar->width;
    result.height = stream->codecpar->height;
    // The container counts in AV_TIME_BASE units, so 3000000 becomes 3.0; an unknown duration
    // gives 0.0.
    result.durationSeconds = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0.0;

    const screencast::AVPacketPtr packet(av_packet_alloc());
    const screencast::AVFramePtr frame(av_frame_alloc());
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            // The finished frames are taken out after each packet, so the decoder has room for the
            // next one and a failed send points to the data.
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0)
                result.decodeErrors = true;
            result.decodedFrames += receiveAll(decoder.get(), frame.get());
        }
        av_packet_unref(packet.get());
    }
    // The null packet marks the end of the input and makes the decoder give up the frames it still
    // holds; without it the last ones would be missing from the count.
    avcodec_send_packet(decoder.get(), nullptr);
    result.decodedFrames += receiveAll(decoder.get(), frame.get());
    return result;
}

// Runs xdotool with the arguments while the event loop goes on, so the program sees the pointer.
bool drivePointer(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted(5000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (xdotool.state() != QProcess::NotRunning && waited.elapsed() < 15000)
        QTest::qWait(20);
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QStringList dragArguments(const QPoint& from, const QPoint& to)
{
    // The stop half-way gives the program a move with the button held before the final one: from
    // (599, 350) to (699, 350) it is at (649, 350).
    const QPoint middle = (from + to) / 2;
    auto at = [](const QPoint& p) { return QStringList { QString::number(p.x()), QString::number(p.y()) }; };
    return QStringList { QStringLiteral("mousemove") } + at(from)
        + QStringList { QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"),
              QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove") }
    + at(middle) + QStringList { QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove") } + at(to)
        + QStringList { QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mouseup"),
              QStringLiteral("1") };
}
} // namespace

class TstRecorderX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void webcamWindowIsFoundWhileShown();
    void regionBoxDragEndsInSelection();
    void selectionReportsItsRectangle();
    void recordingLeavesPlayableFile();

private:
    QTemporaryDir m_work;
};

void TstRecorderX11::initTestCase()
{
    QVERIFY(m_work.isValid());
    QVERIFY(openRecordingWorld(m_work));
}

void TstRecorderX11::cleanupTestCase()
{
    closeRecordingWorld();
}

void TstRecorderX11::webcamWindowIsFoundWhileShown()
{
    QWidget camera;
    camera.setWindowTitle(QStringLiteral("Webcam Recorder"));
    camera.resize(320, 240);
    camera.show();
    QVERIFY(QTest::qWaitForWindowExposed(&camera));
    const int id = int(camera.winId());
    WindowListManger* windows = WindowListManger::instance();
    // The window list learns of the new window with some delay, so the id is polled; by then the
    // visibility check must hold at once.
    QTRY_COMPARE_WITH_TIMEOUT(windows->getCameraWinId(), id, 5000);
    QVERIFY(windows->chechWindowVisible({ id }, true));

    // Hiding keeps the native window, so the same id can still be asked about.
    camera.hide();
    QTRY_COMPARE_WITH_TIMEOUT(windows->getCameraWinId(), 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!windows->chechWindowVisible({ id }, true), 5000);
}

void TstRecorderX11::regionBoxDragEndsInSelection()
{
    QSignalSpy ended(SignalsTransfer::instance(), &SignalsTransfer::endSelectRegion);
    ScreenRegion* region = ScreenRegion::instance();
    // The box spans x 200 to 599 and y 200 to 499, so (599, 350) is on its last column, about
    // half-way down.
    region->showRegionBox(QRect(200, 200, 400, 300));
    // The box's edge is on the screen where the drag takes it.
    QTRY_VERIFY_WITH_TIMEOUT(
        xserver::reachableAt(shownTopLevel(QStringLiteral("Region")), QPoint(599, 350)), xserver::kTimeoutMs);
    // Take the right edge half-way down and pull it 100 pixels to the right.
    QVERIFY(drivePointer(dragArguments(QPoint(599, 350), QPoint(699, 350))));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
    const QRect selected = ended.first().first().toRect();
    // Hidden before the checks, because a failing check leaves the test at once and would leave
    // the box on the screen for the next one.
    region->hideRegionBox();
    QCOMPARE(selected.topLeft(), QPoint(200, 200));
    QCOMPARE(selected.height(), 300);
    // 400 pixels plus the 100 of the drag, with some room for where the edge was gripped.
    QVERIFY2(qAbs(selected.width() - 500) <= 4, qPrintable(QString::number(selected.width())));
}

void TstRecorderX11::selectionReportsItsRectangle()
{
    QSignalSpy ended(SignalsTransfer::instance(), &SignalsTransfer::endSelectRegion);
    ScreenRegion* region = ScreenRegion::instance();
    region->startSelect();
    // The selection covers the screen where the drag starts.
    QTRY_VERIFY_WITH_TIMEOUT(
        xserver::reachableAt(shownTopLevel(QStringLiteral("Selection")), QPoint(100, 150)), xserver::kTimeoutMs);
    QVERIFY(drivePointer(dragArguments(QPoint(100, 150), QPoint(500, 450))));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
    const QRect selected = ended.first().first().toRect();
    region->hideRegionBox();
    QCOMPARE(selected.topLeft(), QPoint(100, 150));
    // The drag covers 400 x 300; counting the end pixel as well gives 401 x 301, which is also
    // accepted.
    QVERIFY2(qAbs(selected.width() - 400) <= 2 && qAbs(selected.height() - 300) <= 2,
        qPrintable(QStringLiteral("%1 x %2").arg(selected.width()).arg(selected.height())));
}

void TstRecorderX11::recordingLeavesPlayableFile()
{
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setVideoRect(QRect(0, 0, 640, 480));
    parameters->setVideoOpt(30, RP_H264, RP_Quality_Middle);
    parameters->setUsedVideoFmt(RP_MP4);
    parameters->setMicEnable(false);
    parameters->setSysAudioEnable(false);

    ScreenRecorder* recorder = ScreenRecorder::instance();
    QVERIFY(recorder->checkTempfilePath(nullptr));
    QVERIFY(recorder->recordVideo());
    // Read once the recording is prepared; the same path is probed after the stop.
    const QString path = recorder->getTmpFilePath();
    QVERIFY(path.endsWith(QLatin1String(".mp4")));

    // 1.5 s, a 1 s pause, 1.5 s more: 3 s of video.
    recorder->start();
    QTest::qWait(1500);
    recorder->pause();
    QTest::qWait(1000);
    recorder->resume();
    QTest::qWait(1500);
    recorder->stop();
    int error = 0;
    QVERIFY2(!recorder->recordError(error), qPrintable(QString::number(error)));

    const MediaProbe media = probe(path);
    QVERIFY2(media.opened, qPrintable(path));
    QCOMPARE(media.width, 640);
    QCOMPARE(media.height, 480);
    // Had the pause been recorded, the file would last about 4 s, outside the accepted 2.5 to 3.5
    // s.
    QVERIFY2(qAbs(media.durationSeconds - 3.0) < 0.5, qPrintable(QString::number(media.durationSeconds)));
    QVERIFY(!media.decodeErrors);
    // A still screen may be written as few pictures; each must decode.
    QVERIFY(media.decodedFrames > 0);
}

QTEST_MAIN(TstRecorderX11)
#include "tst_recorder_x11.moc"
