#include "audio/AudioRecordFiles.h"
#include "engine/ScreenCast.h"
#include "support/EngineTracks.h"
#include "support/RecordedPictures.h"
#include "support/ShownWindows.h"

#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace AudioRecordFiles = screencast::audio::AudioRecordFiles;

namespace {

// What the player reports, as the engine calls it.
class PlayerReports final : public CAVPlayerCallback {
public:
    void OnStatueChanged(AVPlayerItemStatus status) override { statuses.append(int(status)); }
    void OnTrimCancel() override { ++cancels; }
    void OnTrimOK(double begin, double end) override { kept.append({ begin, end }); }

    QList<int> statuses;
    int cancels = 0;
    QList<QPair<double, double>> kept;
};

class ExportReports final : public CAVPlayerExportCallback {
public:
    void OnExportCompleted(bool succeeded) override
    {
        QMutexLocker lock(&mutex);
        results.append(succeeded);
    }
    // Set on the export's thread.
    QList<bool> results;
    QMutex mutex;
};

// A clip of the test picture, which is never black, with a tone.
QString makeClip(const QTemporaryDir& folder, const QString& name, const QStringList& output)
{
    const QString path = folder.filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        QStringList { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000", "-t", "4" }
            + output + QStringList { path });
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

class NoNotices final : public CDeviceNotifies {
public:
    void OnDisplayChanged() override { }
    void OnAudioCaptureChanged() override { }
    void OnAudioRenderChanged() override { }
    void OnVideoCaptureChanged() override { }
};

class RecorderReports final : public CRecoderCallback {
public:
    void OnError(SRErrorCode) override { }
    void OnRecordingRegionBeginDrag() override { }
    void OnRecordingRegionEndDrag(CRect) override { }
};

// A window whose picture changes with every repaint, detailed enough that a
// picture decoded without its references or a neighbouring picture differs.
class MovingPicture final : public QWidget {
public:
    static constexpr QRect Area { 0, 0, 640, 360 };

    MovingPicture()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        setGeometry(Area);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        m_timer.start(15);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int band = 0; band < 16; ++band)
            painter.fillRect(band * 40, 0, 40, height(), QColor::fromHsv((band * 22 + m_step * 3) % 360, 200, 230));
        painter.fillRect((m_step * 7) % width(), 60, 80, 240, Qt::black);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Sans"), 60, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_step));
    }

private:
    QTimer m_timer;
    int m_step = 0;
};

// A screen recording by the engine, with the system sound when asked.
struct ScreenRecording {
    const char* name;
    int fileType;
    int codec;
    bool sound;
};

QString recordScreen(const QTemporaryDir& folder, const ScreenRecording& kind, int durationMs)
{
    MovingPicture picture;
    picture.show();
    if (!QTest::qWaitForWindowExposed(&picture))
        return {};
    VideoOpt video;
    const QRect area = MovingPicture::Area;
    video.capture
        = CRect { double(area.left()), double(area.top()), double(area.right() + 1), double(area.bottom() + 1) };
    video.frameRate = 30;
    video.codec = kind.codec;
    video.quality = RP_Quality_Middle;
    AudioOpt audio;
    audio.recordSystemSound = kind.sound;
    audio.codec = AudioCodec_AAC;
    audio.quality = RP_Quality_Middle;
    const QString path = folder.filePath(QString::fromLatin1(kind.name));
    RecorderReports reports;
    CBasePtr<CScreenRecoderObject> recorder
        = scVideoRecord(&reports, kind.fileType, path, video, audio, MouseOpt(), false, WindowListOption_None);
    if (!recorder)
        return {};
    recorder->start();
    QTest::qWait(durationMs);
    recorder = nullptr;
    return path;
}

// Seconds of the picture stream's key pictures.
std::vector<double> keyPictureTimes(const QString& path)
{
    std::vector<double> times;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return times;
    screencast::AVInputPtr input(raw);
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    screencast::AVPacketPtr packet(av_packet_alloc());
    while (index >= 0 && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && (packet->flags & AV_PKT_FLAG_KEY))
            times.push_back(packet->pts * av_q2d(input->streams[index]->time_base));
        av_packet_unref(packet.get());
    }
    return times;
}

// The player's position as its time shows it, in seconds.
double shownPosition(QWidget* host)
{
    const auto* time = host->findChild<QLabel*>(QStringLiteral("playerTime"));
    const QTime at = QTime::fromString(time->text().section(QLatin1Char(' '), 0, 0), QStringLiteral("hh:mm:ss.zzz"));
    return at.msecsSinceStartOfDay() / 1000.0;
}

// The share of the widget's on-screen pixels that are not near black.
double litShare(QWidget* widget, const QRect& area)
{
    const QPoint at = xserver::onScreen(widget, area.topLeft());
    const QImage picture = widget->screen()->grabWindow(0, at.x(), at.y(), area.width(), area.height()).toImage();
    int lit = 0;
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4) {
            const QRgb pixel = picture.pixel(x, y);
            lit += std::max({ qRed(pixel), qGreen(pixel), qBlue(pixel) }) > 60 ? 1 : 0;
        }
    }
    return double(lit) / ((picture.width() / 4 + 1) * (picture.height() / 4 + 1));
}

// The installed GStreamer plug-ins of that file name.
QStringList gstreamerPlugins(const QString& name)
{
    QStringList found;
    for (const QString& folder : QDir(QStringLiteral("/usr/lib")).entryList({ "*-linux-gnu" }, QDir::Dirs)) {
        const QString path = QStringLiteral("/usr/lib/%1/gstreamer-1.0/%2").arg(folder, name);
        if (QFile::exists(path))
            found.append(path);
    }
    return found;
}

// Drags from one point of a widget to another the way a hand does: press, a few moves, release.
void drag(QWidget* widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// stress-ng on every core for as long as it lives, when asked for.
class BusyCores {
public:
    explicit BusyCores(bool wanted)
    {
        if (wanted)
            m_load.start(
                QStringLiteral("stress-ng"), { "--cpu", QString::number(QThread::idealThreadCount()), "--quiet" });
    }
    ~BusyCores()
    {
        m_load.terminate();
        m_load.waitForFinished();
    }
    bool started() { return m_load.waitForStarted(); }

private:
    QProcess m_load;
};

// The picture the surface shows at the size given, centred between black bars; a row either
// side of the centre, for the rounding. Taken from the X server's window; through XWayland,
// whose windows' pixels only the compositor holds, as the surface paints itself.
QList<QImage> shownPictures(QWidget* surface, QSize pictureSize)
{
    QList<QImage> shots;
    QWidget* window = surface->window();
    const QPoint centred((surface->width() - pictureSize.width()) / 2, (surface->height() - pictureSize.height()) / 2);
    const QPoint at = surface->mapTo(window, centred);
    const bool xWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    for (int shift = -1; shift <= 1; ++shift) {
        const QPixmap shot = xWayland ? surface->grab(QRect(centred + QPoint(0, shift), pictureSize))
                                      : surface->screen()->grabWindow(window->winId(), at.x(), at.y() + shift,
                                          pictureSize.width(), pictureSize.height());
        shots.append(shot.toImage().convertToFormat(QImage::Format_RGB32));
    }
    return shots;
}

// How near the surface's picture comes to reference, in dB.
double shownPsnr(QWidget* surface, const QImage& reference)
{
    double best = 0.0;
    for (const QImage& shown : shownPictures(surface, reference.size()))
        best = std::max(best, PicturePsnr(shown, reference));
    return best;
}

// When a signal came, in milliseconds of a clock started with it.
class SignalTime final : public QObject {
    Q_OBJECT
public:
    SignalTime() { m_clock.start(); }
    qint64 ms = -1;

public slots:
    void take()
    {
        if (ms < 0)
            ms = m_clock.elapsed();
    }

private:
    QElapsedTimer m_clock;
};

} // namespace

class TstScreencastPlayerX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // On the Wayland desktop, the video outputs a desktop there has and none for X: the
        // preview must not depend on which ones are installed.
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
            QVERIFY(!gstreamerPlugins(QStringLiteral("libgstwaylandsink.so")).isEmpty());
            QVERIFY(gstreamerPlugins(QStringLiteral("libgstximagesink.so")).isEmpty());
        }
        QCOMPARE(scInitialize(&m_notices), 0);
    }
    void cleanupTestCase() { scUninitialize(); }
    void init()
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(800, 500);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    void cleanup() { m_host.reset(); }

    void showsTheRecordingAndTrimsByDrag();
    void playsARecordingFromTheStart_data();
    void playsARecordingFromTheStart();
    void seekShowsTheExactPicture_data();
    void seekShowsTheExactPicture();
    void showsTheFirstPictureAtOnce_data();
    void showsTheFirstPictureAtOnce();
    void beginInsideAHeldPictureShowsIt();
    void playShowsMovingPicturesInTime_data();
    void playShowsMovingPicturesInTime();
    void cancelKeepsTheEarlierRange();
    void playsOnlyTheKeptRange();
    void exportsTheKeptRange();
    void playsAGifAtItsOwnPace();
    void brokenFileReportsFailure();
    void audioPlayerKeepsTheTrimmedRangeForTheConverter();
    void audioPlayerPlaysTheKeptRange();

private:
    // A host as wide as the picture and taller: the picture shows at its own size, nothing
    // scaled between the two decoders. Of a fixed size, which a tiling desktop leaves as it is.
    void showHostFor(QSize pictureSize)
    {
        m_host = std::make_unique<QWidget>();
        m_host->setFixedSize(pictureSize.width(), pictureSize.height() * 2);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    // Opens trimming and drags the begin handle from the start to targetS of a recording of
    // durationS; the begin time the player then shows, -1 when it shows none.
    double dragBeginTo(CAVPlayerObject& player, double targetS, double durationS)
    {
        if (player.beginTrimming() != 0)
            return -1.0;
        auto* timeline = m_host->findChild<QWidget*>(QStringLiteral("playerTimeline"));
        const int grooveWidth = timeline->width() - 10;
        const int middle = timeline->height() / 2;
        drag(timeline, { 5, middle }, { 5 + int(std::lround(targetS / durationS * grooveWidth)), middle });
        const auto* beginTime = m_host->findChild<QLabel*>(QStringLiteral("playerTrimBegin"));
        const QTime begin
            = QTime::fromString(beginTime->text().section(QLatin1Char(' '), -1), QStringLiteral("hh:mm:ss.zzz"));
        return begin.isValid() ? begin.msecsSinceStartOfDay() / 1000.0 : -1.0;
    }

    QTemporaryDir m_folder;
    NoNotices m_notices;
    std::unique_ptr<QWidget> m_host;
};

void TstScreencastPlayerX11::showsTheRecordingAndTrimsByDrag()
{
    const QString clip = makeClip(m_folder, "clip.mp4",
        { "-c:v", "libx264", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags",
            "frag_keyframe+empty_moov" });
    QVERIFY(!clip.isEmpty());
    PlayerReports reports;
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, clip, m_host.get());
    QVERIFY(player);
    player->setControlsStyle(contralsStyle_Trimming);
    QTRY_COMPARE_WITH_TIMEOUT(reports.statuses, QList<int>({ AVPlayerItemStatus_ReadyToPlay }), 20000);
    // The first picture shows, paused, above the controls.
    QTRY_VERIFY_WITH_TIMEOUT(litShare(m_host.get(), QRect(100, 50, 600, 300)) > 0.9, 10000);

    auto* timeline = m_host->findChild<QWidget*>(QStringLiteral("playerTimeline"));
    QVERIFY(timeline);
    QVERIFY(timeline->isVisible());
    QCOMPARE(player->beginTrimming(), 0);
    auto* ok = m_host->findChild<QPushButton*>(QStringLiteral("playerTrimOk"));
    QVERIFY(ok);
    QTRY_VERIFY(ok->isVisible());
    // The handles sit at the ends of the groove, 5 px in from each side.
    const int grooveWidth = timeline->width() - 10;
    const int middle = timeline->height() / 2;
    const double durationS = GetMediaFileInfo(clip).duration;
    const auto xAt = [&](double seconds) { return 5 + int(std::lround(seconds / durationS * grooveWidth)); };
    drag(timeline, { xAt(0.0), middle }, { xAt(1.0), middle });
    drag(timeline, { xAt(durationS), middle }, { xAt(2.5), middle });
    auto* beginTime = m_host->findChild<QLabel*>(QStringLiteral("playerTrimBegin"));
    QVERIFY(beginTime && beginTime->text().contains(QLatin1String("00:00:01.")));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(reports.kept.size(), 1);
    const double pixelS = durationS / grooveWidth;
    QVERIFY2(std::abs(reports.kept[0].first - 1.0) <= pixelS, qPrintable(QString::number(reports.kept[0].first)));
    QVERIFY2(std::abs(reports.kept[0].second - 2.5) <= pixelS, qPrintable(QString::number(reports.kept[0].second)));
    QTRY_VERIFY(!ok->isVisible());
    // The script's own trimming calls work too.
    QCOMPARE(player->beginTrimming(), 0);
    QCOMPARE(player->setTrimBegin(0.5), 0);
    QCOMPARE(player->setTrimEnd(5.0), -1);
    player.reset();
    QVERIFY(!m_host->findChild<QWidget*>(QStringLiteral("playerTimeline")));
}

void TstScreencastPlayerX11::playsARecordingFromTheStart_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("codec");
    QTest::addColumn<bool>("sound");
    QTest::newRow("MP4 with sound") << int(OutputVideo_MP4) << int(RP_H264) << true;
    QTest::newRow("MOV with sound") << int(OutputVideo_MOV) << int(RP_H264) << true;
    QTest::newRow("MOV ProRes") << int(OutputVideo_MOV) << int(RP_ProRes422) << false;
}

// Play on a recording just made by the engine starts at once and keeps time:
// the player's position passes each second no sooner and not much later than
// the clock does.
void TstScreencastPlayerX11::playsARecordingFromTheStart()
{
    QFETCH(int, fileType);
    QFETCH(int, codec);
    QFETCH(bool, sound);
    const QString name
        = QStringLiteral("%1.%2").arg(QTest::currentDataTag()).arg(fileType == OutputVideo_MOV ? "mov" : "mp4");
    const QString path = recordScreen(m_folder, { qPrintable(name), fileType, codec, sound }, 4000);
    QVERIFY(QFileInfo(path).size() > 0);
    const double durationS = GetMediaFileInfo(path).duration;
    QVERIFY2(durationS > 3.0, qPrintable(QString::number(durationS)));

    PlayerReports reports;
    QElapsedTimer loading;
    loading.start();
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, path, m_host.get());
    QTRY_COMPARE_WITH_TIMEOUT(reports.statuses, QList<int>({ AVPlayerItemStatus_ReadyToPlay }), 30000);
    // What the machine needed to open the file bounds how late playing may start.
    const qint64 loadMs = loading.elapsed();
    QCOMPARE(shownPosition(m_host.get()), 0.0);
    QElapsedTimer playing;
    playing.start();
    player->resume();
    for (const double second : { 1.0, 2.0 }) {
        QTRY_VERIFY_WITH_TIMEOUT(shownPosition(m_host.get()) >= second, int(second * 1000 + loadMs + 1000));
        QVERIFY2(playing.elapsed() >= second * 1000 - 100, qPrintable(QString::number(playing.elapsed())));
    }
}

void TstScreencastPlayerX11::seekShowsTheExactPicture_data()
{
    QTest::addColumn<int>("fileType");
    QTest::newRow("MP4") << int(OutputVideo_MP4);
    QTest::newRow("MOV") << int(OutputVideo_MOV);
}

// A trim handle dragged between two key pictures shows the picture at its
// time, not one decoded without the pictures it is made from.
void TstScreencastPlayerX11::seekShowsTheExactPicture()
{
    QFETCH(int, fileType);
    const QString name = QStringLiteral("seek.%1").arg(fileType == OutputVideo_MOV ? "mov" : "mp4");
    const QString path = recordScreen(m_folder, { qPrintable(name), fileType, RP_H264, false }, 4500);
    const std::vector<double> keys = keyPictureTimes(path);
    QVERIFY(keys.size() >= 2);
    const double durationS = GetMediaFileInfo(path).duration;

    const QSize pictureSize = MovingPicture::Area.size();
    showHostFor(pictureSize);
    PlayerReports reports;
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, path, m_host.get());
    QTRY_COMPARE_WITH_TIMEOUT(reports.statuses, QList<int>({ AVPlayerItemStatus_ReadyToPlay }), 30000);
    auto* surface = m_host->findChild<QWidget*>(QStringLiteral("playerSurface"));
    QVERIFY(surface);
    QCOMPARE(surface->width(), pictureSize.width());
    QVERIFY(surface->height() > pictureSize.height());

    const double beginS = dragBeginTo(*player, (keys[0] + keys[1]) / 2.0, durationS);
    QVERIFY(beginS >= 0.0);
    QVERIFY2(beginS > keys[0] + 0.1 && beginS < keys[1] - 0.1, qPrintable(QString::number(beginS)));

    // The time shows whole milliseconds; the picture shown is one of those
    // a millisecond or two either side of it.
    const QImage before = pictureAt(path, beginS - 0.002);
    const QImage after = pictureAt(path, beginS + 0.002);
    QVERIFY(!before.isNull() && !after.isNull());
    double best = 0.0;
    const auto shownMatches = [&] {
        best = std::max(shownPsnr(surface, before), shownPsnr(surface, after));
        return best > 30.0;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(shownMatches(), qPrintable(QStringLiteral("%1 dB at %2 s").arg(best).arg(beginS)), 10000);
    // Still the same picture a moment later: nothing decodes on from a wrong start.
    QTest::qWait(500);
    QVERIFY2(shownMatches(), qPrintable(QStringLiteral("%1 dB at %2 s").arg(best).arg(beginS)));
}

void TstScreencastPlayerX11::showsTheFirstPictureAtOnce_data()
{
    QTest::addColumn<bool>("busy");
    QTest::newRow("idle") << false;
    QTest::newRow("beside stress-ng") << true;
}

// The preview paints the file's first picture within a second of opening,
// also when every core is busy.
void TstScreencastPlayerX11::showsTheFirstPictureAtOnce()
{
    QFETCH(bool, busy);
    const QString clip = makeClip(m_folder, "first.mp4", { "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac" });
    QVERIFY(!clip.isEmpty());
    const QImage first = pictureAt(clip, 0.0);
    showHostFor(first.size());
    BusyCores load(busy);
    QVERIFY2(!busy || load.started(), "stress-ng is needed");
    SignalTime painted;
    PlayerReports reports;
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, clip, m_host.get());
    QVERIFY(player);
    auto* surface = m_host->findChild<QWidget*>(QStringLiteral("playerSurface"));
    QVERIFY(surface);
    QVERIFY(connect(surface, SIGNAL(firstPictureShown()), &painted, SLOT(take())));
    QTRY_VERIFY_WITH_TIMEOUT(painted.ms >= 0, 20000);
    QVERIFY2(painted.ms <= 1000, qPrintable(QStringLiteral("the first picture came after %1 ms").arg(painted.ms)));
    double shown = 0.0;
    QTRY_VERIFY2((shown = shownPsnr(surface, first)) > 30.0, qPrintable(QStringLiteral("%1 dB").arg(shown)));
    QTRY_COMPARE(reports.statuses, QList<int>({ AVPlayerItemStatus_ReadyToPlay }));
}

// A begin handle inside a picture the recording held for half a second shows
// that picture, which is the one the export keeps there, not the one after it.
void TstScreencastPlayerX11::beginInsideAHeldPictureShowsIt()
{
    // Pictures of 1/30 s, but the one at 1 s lasts until 1.5 s: those between are left out.
    const QString path = m_folder.filePath("held.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-t", "3", "-vf",
            "select='not(between(t,1.02,1.49))'", "-fps_mode", "vfr", "-c:v", "libx264", "-g", "30", "-pix_fmt",
            "yuv420p", path });
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    const QImage held = pictureAt(path, 1.2);
    const QImage after = pictureAt(path, 1.5);
    QVERIFY(PicturePsnr(held, after) < 30.0);
    showHostFor(held.size());
    PlayerReports reports;
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, path, m_host.get());
    QTRY_COMPARE_WITH_TIMEOUT(reports.statuses, QList<int>({ AVPlayerItemStatus_ReadyToPlay }), 20000);
    auto* surface = m_host->findChild<QWidget*>(QStringLiteral("playerSurface"));
    QVERIFY(surface);

    const double beginS = dragBeginTo(*player, 1.3, GetMediaFileInfo(path).duration);
    QVERIFY2(beginS > 1.1 && beginS < 1.45, qPrintable(QString::number(beginS)));
    double shown = 0.0;
    QTRY_VERIFY2_WITH_TIMEOUT((shown = shownPsnr(surface, held)) > 30.0,
        qPrintable(QStringLiteral("%1 dB at %2 s").arg(shown).arg(beginS)), 10000);
}

void TstScreencastPlayerX11::playShowsMovingPicturesInTime_data()
{
    QTest::addColumn<bool>("busy");
    QTest::newRow("idle") << false;
    QTest::newRow("beside stress-ng") << true;
}

// Play on a loaded preview moves its picture within a second and keeps it
// moving, also when every core is busy; its position keeps to the sound heard.
void TstScreencastPlayerX11::playShowsMovingPicturesInTime()
{
    QFETCH(bool, busy);
    const QString clip = makeClip(
        m_folder, "moving.mp4", { "-t", "7", "-c:v", "libx264", "-g", "60", "-pix_fmt", "yuv420p", "-c:a", "aac" });
    QVERIFY(!clip.isEmpty());
    const QSize pictureSize(640, 360);
    showHostFor(pictureSize);
    PlayerReports reports;
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, clip, m_host.get());
    QTRY_COMPARE_WITH_TIMEOUT(reports.statuses, QList<int>({ AVPlayerItemStatus_ReadyToPlay }), 20000);
    auto* surface = m_host->findChild<QWidget*>(QStringLiteral("playerSurface"));
    QVERIFY(surface);
    QTRY_VERIFY(shownPsnr(surface, pictureAt(clip, 0.0)) > 30.0);
    BusyCores load(busy);
    QVERIFY2(!busy || load.started(), "stress-ng is needed");

    const auto shownNow = [&] { return shownPictures(surface, pictureSize)[1]; };
    QImage last = shownNow();
    QElapsedTimer playing;
    playing.start();
    player->resume();
    QImage now;
    const auto moved = [&] {
        now = shownNow();
        return now != last;
    };
    QVERIFY2(QTest::qWaitFor(moved, 1000), "the picture did not move within a second of Play");
    QElapsedTimer moving;
    moving.start();
    while (moving.elapsed() < 5000) {
        last = now;
        QVERIFY2(QTest::qWaitFor(moved, 1000),
            qPrintable(QStringLiteral("the picture stood still for a second at %1 s").arg(playing.elapsed() / 1000.0)));
    }
    // The position is the sound heard: never ahead of the clock, and behind it only by what the
    // sound server could not play in time, which a busy machine makes more of: near real speed.
    const double playedS = playing.elapsed() / 1000.0;
    const double positionS = shownPosition(m_host.get());
    const double leastSpeed = busy ? 0.5 : 0.75;
    QVERIFY2(positionS > playedS * leastSpeed && positionS < playedS + 0.2,
        qPrintable(QStringLiteral("at %1 s after %2 s of playing").arg(positionS).arg(playedS)));
}

void TstScreencastPlayerX11::cancelKeepsTheEarlierRange()
{
    const QString clip = makeClip(m_folder, "cancel.mp4", { "-c:v", "libx264", "-pix_fmt", "yuv420p", "-an" });
    PlayerReports reports;
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, clip, m_host.get());
    QVERIFY(player);
    QCOMPARE(player->beginTrimming(), -1); // not loaded yet
    QTRY_COMPARE_WITH_TIMEOUT(reports.statuses.size(), 1, 20000);
    QCOMPARE(player->beginTrimming(), 0);
    QCOMPARE(player->setTrimBegin(1.0), 0);
    QTest::mouseClick(m_host->findChild<QPushButton*>(QStringLiteral("playerTrimOk")), Qt::LeftButton);
    QCOMPARE(player->beginTrimming(), 0);
    QCOMPARE(player->setTrimBegin(3.0), 0);
    QTest::mouseClick(m_host->findChild<QPushButton*>(QStringLiteral("playerTrimCancel")), Qt::LeftButton);
    QCOMPARE(reports.cancels, 1);
    QCOMPARE(player->beginTrimming(), 0);
    QTest::mouseClick(m_host->findChild<QPushButton*>(QStringLiteral("playerTrimOk")), Qt::LeftButton);
    QCOMPARE(reports.kept.size(), 2);
    QCOMPARE(reports.kept[1].first, 1.0);
}

void TstScreencastPlayerX11::playsOnlyTheKeptRange()
{
    const QString clip = makeClip(m_folder, "range.mp4", { "-c:v", "libx264", "-pix_fmt", "yuv420p", "-an" });
    PlayerReports reports;
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, clip, m_host.get());
    QTRY_COMPARE_WITH_TIMEOUT(reports.statuses.size(), 1, 20000);
    QCOMPARE(player->beginTrimming(), 0);
    QCOMPARE(player->setTrimBegin(1.0), 0);
    QCOMPARE(player->setTrimEnd(1.6), 0);
    QTest::mouseClick(m_host->findChild<QPushButton*>(QStringLiteral("playerTrimOk")), Qt::LeftButton);
    auto* time = m_host->findChild<QLabel*>(QStringLiteral("playerTime"));
    QTRY_VERIFY(time->text().startsWith(QLatin1String("00:00:01.000")));
    player->resume();
    QTRY_VERIFY2_WITH_TIMEOUT(time->text().startsWith(QLatin1String("00:00:01.600")), qPrintable(time->text()), 5000);
    // It stays at the end of the range, and playing again starts over at its beginning.
    QTest::qWait(300);
    QVERIFY(time->text().startsWith(QLatin1String("00:00:01.600")));
    player->resume();
    QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith(QLatin1String("00:00:01.")), 2000);
    QVERIFY(!time->text().startsWith(QLatin1String("00:00:01.600")));
}

void TstScreencastPlayerX11::exportsTheKeptRange()
{
    const QString clip = makeClip(m_folder, "export.mp4",
        { "-c:v", "libx264", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags",
            "frag_keyframe+empty_moov" });
    PlayerReports reports;
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, clip, m_host.get());
    ExportReports exported;
    const QString target = m_folder.filePath("export_clip.mov");
    QCOMPARE(player->exportToFile(target, OutputVideo_MOV, &exported), -1); // not loaded yet
    QTRY_COMPARE_WITH_TIMEOUT(reports.statuses.size(), 1, 20000);
    QCOMPARE(player->beginTrimming(), 0);
    QCOMPARE(player->setTrimBegin(1.0), 0);
    QCOMPARE(player->setTrimEnd(2.5), 0);
    QTest::mouseClick(m_host->findChild<QPushButton*>(QStringLiteral("playerTrimOk")), Qt::LeftButton);
    QCOMPARE(player->exportToFile(target, OutputVideo_MOV, &exported), 0);
    QCOMPARE(player->exportToFile(target, OutputVideo_MOV, &exported), -1); // one at a time
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QMutexLocker lock(&exported.mutex);
            return !exported.results.isEmpty();
        }(),
        20000);
    QCOMPARE(exported.results, QList<bool>({ true }));
    QCOMPARE(player->exportProgress(), 1.0);
    QVERIFY(player->exportFileSize() > 0);
    QVERIFY(std::abs(GetMediaFileInfo(target).duration - 1.5) < 0.05);
    player->cancelExport();
    QVERIFY(QFile::exists(target));
}

void TstScreencastPlayerX11::playsAGifAtItsOwnPace()
{
    const QString gif = makeClip(m_folder, "clip.gif", { "-r", "10", "-an" });
    QVERIFY(!gif.isEmpty());
    PlayerReports reports;
    CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, gif, m_host.get());
    QTRY_COMPARE_WITH_TIMEOUT(reports.statuses, QList<int>({ AVPlayerItemStatus_ReadyToPlay }), 10000);
    QTRY_VERIFY(litShare(m_host.get(), QRect(100, 50, 600, 300)) > 0.9);
    auto* time = m_host->findChild<QLabel*>(QStringLiteral("playerTime"));
    QVERIFY(time);
    QElapsedTimer played;
    played.start();
    player->resume();
    // Four seconds of pictures take four seconds, then playing ends on the last one.
    QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith(QLatin1String("00:00:04.000")), 8000);
    QVERIFY2(played.elapsed() > 3500, qPrintable(QString::number(played.elapsed())));
}

void TstScreencastPlayerX11::brokenFileReportsFailure()
{
    const QString broken = m_folder.filePath("broken.mp4");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    for (const QString& path : { broken, m_folder.filePath("missing.gif") }) {
        PlayerReports reports;
        CBasePtr<CAVPlayerObject> player = CreateAVPlayer(&reports, path, m_host.get());
        QVERIFY(player);
        QTRY_COMPARE_WITH_TIMEOUT(reports.statuses, QList<int>({ AVPlayerItemStatus_Failed }), 10000);
        QCOMPARE(player->beginTrimming(), -1);
    }
    QVERIFY(!CreateAVPlayer(nullptr, broken, nullptr));
}

void TstScreencastPlayerX11::audioPlayerKeepsTheTrimmedRangeForTheConverter()
{
    PlayerReports reports;
    QVERIFY(AudioRecordFiles::Delete());
    QVERIFY(!CreateAudioPlayer(&reports, m_host.get()));
    enginetracks::writeTrack(AudioRecordFiles::MicrophonePath(), 3.0, enginetracks::tone(440.0, 0.25));
    CBasePtr<CAudioPlayerObject> player = CreateAudioPlayer(&reports, m_host.get());
    QVERIFY(player);
    QTRY_COMPARE(reports.statuses, QList<int>({ AVPlayerItemStatus_ReadyToPlay }));
    QCOMPARE(player->beginTrimming(), 0);
    QCOMPARE(player->setTrimBegin(0.5), 0);
    QCOMPARE(player->setTrimEnd(2.0), 0);
    QTest::mouseClick(m_host->findChild<QPushButton*>(QStringLiteral("playerTrimOk")), Qt::LeftButton);
    QCOMPARE(reports.kept.size(), 1);
    const std::optional<AudioRecordFiles::KeptRange> kept = AudioRecordFiles::LastKeptRange();
    QVERIFY(kept);
    QCOMPARE(kept->beginS, 0.5);
    QCOMPARE(kept->endS, 2.0);
    player->seek(1.0);
    auto* time = m_host->findChild<QLabel*>(QStringLiteral("playerTime"));
    QVERIFY(time && time->text().startsWith(QLatin1String("00:00:01.000")));
    // The waveform is drawn: the middle of the view is not all background.
    QTRY_VERIFY(litShare(m_host.get(), QRect(0, 150, 800, 100)) > 0.05);
    player.reset();
    // A new player shows the whole recording again, and so does the converter.
    player = CreateAudioPlayer(&reports, m_host.get());
    QVERIFY(!AudioRecordFiles::LastKeptRange());
}

void TstScreencastPlayerX11::audioPlayerPlaysTheKeptRange()
{
    QVERIFY(AudioRecordFiles::Delete());
    enginetracks::writeTrack(AudioRecordFiles::SystemSoundPath(), 3.0, enginetracks::tone(440.0, 0.25));
    enginetracks::writeTrack(AudioRecordFiles::MicrophonePath(), 2.0, enginetracks::tone(660.0, 0.25));
    PlayerReports reports;
    CBasePtr<CAudioPlayerObject> player = CreateAudioPlayer(&reports, m_host.get());
    QTRY_COMPARE(reports.statuses, QList<int>({ AVPlayerItemStatus_ReadyToPlay }));
    auto* time = m_host->findChild<QLabel*>(QStringLiteral("playerTime"));
    // The longer track sets the length.
    QVERIFY(time->text().endsWith(QLatin1String("00:00:03.000")));
    QCOMPARE(player->beginTrimming(), 0);
    QCOMPARE(player->setTrimBegin(0.5), 0);
    QCOMPARE(player->setTrimEnd(1.0), 0);
    QTest::mouseClick(m_host->findChild<QPushButton*>(QStringLiteral("playerTrimOk")), Qt::LeftButton);
    QElapsedTimer played;
    played.start();
    player->resume();
    QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith(QLatin1String("00:00:01.000")), 3000);
    QVERIFY2(played.elapsed() >= 400, qPrintable(QString::number(played.elapsed())));

    // Without a kept range, playing ends with the recording.
    player = CreateAudioPlayer(&reports, m_host.get());
    QTRY_COMPARE(reports.statuses.size(), 2);
    time = m_host->findChild<QLabel*>(QStringLiteral("playerTime"));
    auto* play = m_host->findChild<QWidget*>(QStringLiteral("playerPlay"));
    player->seek(2.6);
    player->resume();
    QTRY_COMPARE(play->toolTip(), QStringLiteral("Pause"));
    QTRY_VERIFY_WITH_TIMEOUT(time->text().startsWith(QLatin1String("00:00:03.000")), 3000);
    QTRY_COMPARE(play->toolTip(), QStringLiteral("Play"));
}

QTEST_MAIN(TstScreencastPlayerX11)
#include "tst_screencast_player_x11.moc"
