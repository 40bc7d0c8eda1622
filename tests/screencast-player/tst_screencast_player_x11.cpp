#include "audio/AudioRecordFiles.h"
#include "engine/ScreenCast.h"
#include "support/EngineTracks.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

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

// The share of the widget's on-screen pixels that are not near black.
double litShare(QWidget* widget, const QRect& area)
{
    const QImage picture = widget->screen()
                               ->grabWindow(0, widget->mapToGlobal(area.topLeft()).x(),
                                   widget->mapToGlobal(area.topLeft()).y(), area.width(), area.height())
                               .toImage();
    int lit = 0;
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4) {
            const QRgb pixel = picture.pixel(x, y);
            lit += std::max({ qRed(pixel), qGreen(pixel), qBlue(pixel) }) > 60 ? 1 : 0;
        }
    }
    return double(lit) / ((picture.width() / 4 + 1) * (picture.height() / 4 + 1));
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

} // namespace

class TstScreencastPlayerX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_folder.isValid()); }
    void init()
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(800, 500);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    void cleanup() { m_host.reset(); }

    void showsTheRecordingAndTrimsByDrag();
    void cancelKeepsTheEarlierRange();
    void playsOnlyTheKeptRange();
    void exportsTheKeptRange();
    void playsAGifAtItsOwnPace();
    void brokenFileReportsFailure();
    void audioPlayerKeepsTheTrimmedRangeForTheConverter();
    void audioPlayerPlaysTheKeptRange();

private:
    QTemporaryDir m_folder;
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
