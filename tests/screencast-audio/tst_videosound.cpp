// The sound track of screen recordings under Xvfb with the test sound server:
// tones played into rec_sink (system sound) and mic_feed (heard through fake_mic).

#include "MediaAnalysis.h"
#include "PulseTestTools.h"
#include "ScheduledBeep.h"
#include "SoundChecks.h"
#include "engine/ScreenCast.h"
#include "support/RecordingTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

extern "C" {
#include <libavutil/time.h>
}

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

using namespace mediaanalysis;
using namespace soundchecks;

namespace {

// The recorded area, covered by a window of one colour.
const QRect Area(0, 0, 160, 120);
constexpr int FrameRate = 30;
// The speaker delay the program passes when the user set none.
constexpr int NoSpeakerDelayMs = -85;

// Seconds from sinceUs until what the window painted is on the X server: a read of it is served
// after the picture, on the same connection. A loaded machine shows a flash that late, and the
// recording rightly has it that late.
double secondsUntilShown(QWidget& window, int64_t sinceUs)
{
    QGuiApplication::primaryScreen()->grabWindow(window.winId(), 0, 0, 1, 1);
    return (av_gettime_relative() - sinceUs) / 1e6;
}

class ColourWindow : public QWidget {
public:
    ColourWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAutoFillBackground(true);
        setGeometry(Area);
        paint(Qt::black);
    }
    void paint(QColor colour)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
        repaint();
    }
};

VideoOpt videoOpt(int codec, int frameRate = FrameRate, QRect area = Area)
{
    VideoOpt video;
    video.capture
        = CRect { double(area.left()), double(area.top()), double(area.right() + 1), double(area.bottom() + 1) };
    video.frameRate = frameRate;
    video.codec = codec;
    video.quality = RP_Quality_Middle;
    return video;
}

AudioOpt audioOpt(bool systemSound, bool microphone, int codec = AudioCodec_AAC, int speakerDelayMs = 0)
{
    AudioOpt audio;
    audio.recordSystemSound = systemSound;
    audio.recordMicrophone = microphone;
    audio.codec = codec;
    audio.quality = RP_Quality_Middle;
    audio.speakerDelay = speakerDelayMs;
    return audio;
}

// Sound and picture end together.
void verifyLengthsMatch(const QString& path, int frameRate = FrameRate)
{
    const double sound = soundStreamSeconds(path);
    const double picture = pictureStreamSeconds(path);
    QVERIFY2(qAbs(sound - picture) <= recordingtiming::streamEndsApartS(frameRate),
        qPrintable(QStringLiteral("sound %1 s, picture %2 s").arg(sound).arg(picture)));
}

// Shows the milliseconds since it was made as 16 bars, white for a one, so
// that every recorded picture tells when it was captured; all white once it
// flashed.
class TimeCodeWindow : public QWidget {
public:
    static constexpr int Bits = 16;
    static constexpr int Flashed = (1 << Bits) - 1;
    static inline const QRect Area { 400, 0, 160, 120 };

    TimeCodeWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(Area);
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { repaint(); });
        m_timer.start(5);
    }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    void flash()
    {
        m_flashed = true;
        repaint();
    }

    // What a recorded picture of the window (in grey) shows.
    static int read(const QImage& grey)
    {
        int code = 0;
        for (int bit = 0; bit < Bits; ++bit)
            code |= int(qGray(grey.pixel(bit * barWidth() + barWidth() / 2, grey.height() / 2)) > 128) << bit;
        return code;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int code = m_flashed ? Flashed : int(m_clock.elapsed()) & Flashed;
        for (int bit = 0; bit < Bits; ++bit)
            painter.fillRect(bit * barWidth(), 0, barWidth(), height(), (code >> bit) & 1 ? Qt::white : Qt::black);
    }

private:
    static int barWidth() { return Area.width() / Bits; }

    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_flashed = false;
};

// The child of the held-up recording test: records the time code window's area
// until a line comes on its standard input, then tells how long it recorded
// (the wall time from start to stop, which is never shorter) and how many errors came.
int recordUntilAsked(const QString& path, int fileType, int codec, int frameRate, bool sound)
{
    if (scInitialize(nullptr) != 0)
        return 1;
    ErrorLog errors;
    CBasePtr<CScreenRecoderObject> recorder
        = scVideoRecord(&errors, fileType, path, videoOpt(codec, frameRate, TimeCodeWindow::Area),
            sound ? audioOpt(true, false, AudioCodec_AAC, NoSpeakerDelayMs) : AudioOpt(), MouseOpt(), false,
            WindowListOption_None);
    if (!recorder)
        return 1;
    QElapsedTimer wall;
    wall.start();
    recorder->start();
    // The pictures before the hold-up are compared with those after: a busy
    // machine takes a while for the first ones.
    if (!QTest::qWaitFor([&recorder] { return recorder->size() >= 5; }, 10'000))
        return 1;
    std::printf("started\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    recorder = nullptr;
    std::printf("%.6f %d\n", double(wall.nsecsElapsed()) / 1e9, errors.count.load());
    std::fflush(stdout);
    scUninitialize();
    return 0;
}

} // namespace

class TestVideoSound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QCOMPARE(scInitialize(nullptr), 0);
        m_window = std::make_unique<ColourWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        scUninitialize();
    }

    void init() { m_window->paint(Qt::black); }

    void toneLandsInTheTrackOfEachContainer_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("videoCodec");
        QTest::addColumn<int>("audioCodec");
        QTest::addColumn<QString>("expectedCodec");
        QTest::newRow("mp4 aac") << int(OutputVideo_MP4) << int(RP_H264) << int(AudioCodec_AAC) << "aac";
        QTest::newRow("mov prores 422 pcm")
            << int(OutputVideo_MOV) << int(RP_ProRes422) << int(AudioCodec_PCM16) << "pcm_s16le";
        QTest::newRow("mov prores 4444 pcm 24")
            << int(OutputVideo_MOV) << int(RP_ProRes4444) << int(AudioCodec_PCM24) << "pcm_s24le";
        QTest::newRow("mp4 takes no pcm") << int(OutputVideo_MP4) << int(RP_H264) << int(AudioCodec_PCM16) << "aac";
        QTest::newRow("gif has no sound") << int(OutputVideo_GIF) << int(RP_GIFCodec) << int(AudioCodec_AAC) << "";
    }

    void toneLandsInTheTrackOfEachContainer()
    {
        QFETCH(int, fileType);
        QFETCH(int, videoCodec);
        QFETCH(int, audioCodec);
        QFETCH(QString, expectedCodec);
        const QString path
            = m_dir.filePath(QStringLiteral("tone-%1-%2.%3").arg(videoCodec).arg(audioCodec).arg(fileType));
        ErrorLog errors;
        CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&errors, fileType, path, videoOpt(videoCodec),
            audioOpt(true, false, audioCodec), MouseOpt(), false, WindowListOption_None);
        QVERIFY(recorder);
        recorder->start();
        QTest::qWait(300);
        pulsetest::playTone("rec_sink", 1000, 800);
        pulsetest::waitForTones();
        QTest::qWait(300);
        recorder = nullptr;

        QCOMPARE(errors.count.load(), 0);
        QCOMPARE(soundCodec(path), expectedCodec);
        if (expectedCodec.isEmpty())
            return;
        verifyTone(readFirstChannel(path), 1000, 0.8);
        verifyLengthsMatch(path);
    }

    void bothSourcesAreMixed()
    {
        const QString path = m_dir.filePath(QStringLiteral("mixed.mp4"));
        ErrorLog errors;
        CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&errors, OutputVideo_MP4, path, videoOpt(RP_H264),
            audioOpt(true, true), MouseOpt(), false, WindowListOption_None);
        QVERIFY(recorder);
        recorder->start();
        QTest::qWait(300);
        pulsetest::playTone("rec_sink", 440, 1000);
        pulsetest::playTone("mic_feed", 1000, 1000);
        pulsetest::waitForTones();
        QTest::qWait(300);
        recorder = nullptr;

        const Sound sound = readFirstChannel(path);
        const Stretch tones = loudStretch(sound);
        QVERIFY(!tones.isEmpty());
        // The sine tones are at half of full scale each; summed, both keep their
        // level where both play (two players a busy machine may start apart).
        double bothS = 0.0;
        for (double at = tones.beginSeconds; at + 0.1 <= tones.endSeconds; at += 0.1) {
            const Stretch window { at, at + 0.1 };
            if (toneLevel(sound, window, 440) > 0.4 && toneLevel(sound, window, 1000) > 0.4)
                bothS += 0.1;
        }
        QVERIFY2(bothS > 0.0, qPrintable(QStringLiteral("both tones at their level for %1 s").arg(bothS)));
        verifyLengthsMatch(path);
    }

    // The program passes the user's speaker delay minus 85 ms; the user's part alone moves the sound.
    void beepAndFlashLineUp_data()
    {
        QTest::addColumn<int>("speakerDelayMs");
        QTest::addColumn<int>("shiftMs");
        QTest::newRow("no speaker delay") << NoSpeakerDelayMs << 0;
        QTest::newRow("sound 300 ms earlier") << NoSpeakerDelayMs - 300 << -300;
    }

    void beepAndFlashLineUp()
    {
        QFETCH(int, speakerDelayMs);
        QFETCH(int, shiftMs);
        ScheduledBeep beeper(QStringLiteral("rec_sink"));
        QVERIFY(beeper.isOpen());
        const QString path = m_dir.filePath(QStringLiteral("flash-%1.mp4").arg(shiftMs));
        ErrorLog errors;
        // At 60 pictures a second the flash is grabbed at most 17 ms after it is painted.
        CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&errors, OutputVideo_MP4, path, videoOpt(RP_H264, 60),
            audioOpt(true, false, AudioCodec_AAC, speakerDelayMs), MouseOpt(), false, WindowListOption_None);
        QVERIFY(recorder);
        recorder->start();
        QTest::qWait(1000);
        // The window turns white the moment the beep is heard.
        const int64_t beepAtUs = beeper.beep(1000, 300);
        QTest::qWait(int((beepAtUs - av_gettime_relative()) / 1000) - 5);
        while (av_gettime_relative() < beepAtUs) { }
        m_window->paint(Qt::white);
        const double flashLateS = secondsUntilShown(*m_window, beepAtUs);
        QTest::qWait(1000);
        recorder = nullptr;

        QCOMPARE(errors.count.load(), 0);
        const double flashSeconds = firstBrightPictureSeconds(path);
        QVERIFY(flashSeconds > 0.0);
        const Sound sound = readFirstChannel(path);
        QVERIFY(onsetSeconds(sound) >= 0.0);
        const double beepSeconds = sound.startSeconds + onsetSeconds(sound);
        const double flashAfterBeepMs = (flashSeconds - beepSeconds) * 1000.0 + shiftMs;
        QVERIFY2(flashAfterBeepMs > -40.0 && flashAfterBeepMs < flashLateS * 1000.0 + 40.0,
            qPrintable(QStringLiteral("beep at %1 s, flash at %2 s, shown %3 s late")
                           .arg(beepSeconds)
                           .arg(flashSeconds)
                           .arg(flashLateS)));
    }

    // The recording process is stopped for a moment, as a busy machine would
    // hold it up, in another process than the time code it records.
    void heldUpRecordingStaysOnTheClock_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("frameRate");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<int>("heldUpMs");
        QTest::newRow("mp4 with sound, held up 0.7 s") << int(OutputVideo_MP4) << int(RP_H264) << 30 << true << 700;
        QTest::newRow("mp4 with sound, held up 1.5 s") << int(OutputVideo_MP4) << int(RP_H264) << 30 << true << 1500;
        QTest::newRow("gif, held up 0.7 s") << int(OutputVideo_GIF) << int(RP_GIFCodec) << 10 << false << 700;
    }

    void heldUpRecordingStaysOnTheClock()
    {
        QFETCH(int, fileType);
        QFETCH(int, codec);
        QFETCH(int, frameRate);
        QFETCH(bool, sound);
        QFETCH(int, heldUpMs);
        TimeCodeWindow timeCode;
        timeCode.show();
        QVERIFY(QTest::qWaitForWindowExposed(&timeCode));
        ScheduledBeep beeper(QStringLiteral("rec_sink"));
        QVERIFY(beeper.isOpen());
        const QString path = m_dir.filePath(QStringLiteral("held-up-%1-%2.%3").arg(heldUpMs).arg(codec).arg(fileType));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--record-until-asked"), path, QString::number(fileType), QString::number(codec),
                QString::number(frameRate), QString::number(int(sound)) });
        QVERIFY(child.waitForReadyRead(10'000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("started"));
        QTest::qWait(1000);
        const qint64 heldFromMs = timeCode.elapsedMs();
        ::kill(pid_t(child.processId()), SIGSTOP);
        QTest::qWait(heldUpMs);
        ::kill(pid_t(child.processId()), SIGCONT);
        const qint64 heldUntilMs = timeCode.elapsedMs();
        QTest::qWait(1000);
        // The window flashes the moment the beep is heard.
        const int64_t beepAtUs = beeper.beep(1000, 300);
        QTest::qWait(int((beepAtUs - av_gettime_relative()) / 1000) - 5);
        while (av_gettime_relative() < beepAtUs) { }
        const qint64 beepShownMs = timeCode.elapsedMs();
        timeCode.flash();
        QTest::qWait(500);
        child.write("stop\n");
        QVERIFY(child.waitForFinished(10'000));
        const QList<QByteArray> report = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        QCOMPARE(report.size(), 2);
        const double recordedS = report.at(0).toDouble();
        QCOMPARE(report.at(1).toInt(), 0);

        // Where each picture lies in the file against when it was captured, before and after the hold-up.
        std::vector<double> before;
        std::vector<double> after;
        double flashS = -1.0;
        for (const TimedPicture& picture : greyPictures(path)) {
            const int shownMs = TimeCodeWindow::read(picture.grey);
            if (shownMs == TimeCodeWindow::Flashed && flashS < 0.0)
                flashS = picture.seconds;
            const double offsetS = shownMs / 1000.0 - picture.seconds;
            if (shownMs < heldFromMs)
                before.push_back(offsetS);
            else if (shownMs > heldUntilMs + 200 && shownMs != TimeCodeWindow::Flashed)
                after.push_back(offsetS);
        }
        QVERIFY2(before.size() >= 5 && after.size() >= 5,
            qPrintable(QStringLiteral("%1 pictures before, %2 after").arg(before.size()).arg(after.size())));
        const double movedS = median(after) - median(before);
        QVERIFY2(qAbs(movedS) <= recordingtiming::pictureOffsetS(frameRate),
            qPrintable(QStringLiteral("the pictures moved by %1 s against the time they show").arg(movedS)));
        const double pictureS = pictureStreamSeconds(path);
        QVERIFY2(pictureS <= recordedS + recordingtiming::pictureEndSlackS(frameRate),
            qPrintable(QStringLiteral("%1 s of pictures in %2 s").arg(pictureS).arg(recordedS)));
        QVERIFY(flashS > 0.0);
        if (!sound)
            return;
        verifyLengthsMatch(path, frameRate);
        const Sound recorded = readFirstChannel(path);
        QVERIFY(onsetSeconds(recorded) >= 0.0);
        const double beepS = recorded.startSeconds + onsetSeconds(recorded);
        // The beep lies where the pictures put the time code it started at. The flash's own picture
        // is the first one grabbed after it, which a loaded machine grabs late.
        const double expectedBeepS = beepShownMs / 1000.0 - median(after);
        QVERIFY2(qAbs(beepS - expectedBeepS) <= recordingtiming::pictureOffsetS(frameRate),
            qPrintable(QStringLiteral("beep at %1 s, its time code at %2 s, flash at %3 s")
                           .arg(beepS)
                           .arg(expectedBeepS)
                           .arg(flashS)));
    }

    void pauseCutsPictureAndSoundAlike()
    {
        const QString path = m_dir.filePath(QStringLiteral("paused.mp4"));
        ErrorLog errors;
        CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&errors, OutputVideo_MP4, path, videoOpt(RP_H264),
            audioOpt(true, false), MouseOpt(), false, WindowListOption_None);
        QVERIFY(recorder);
        recorder->start();
        QTest::qWait(300);
        pulsetest::playTone("rec_sink", 880, 2500);
        QTest::qWait(700);
        recorder->pause();
        QTest::qWait(1000);
        recorder->resume();
        pulsetest::waitForTones();
        QTest::qWait(300);
        recorder = nullptr;

        verifyTone(readFirstChannel(path), 880, 1.5);
        verifyLengthsMatch(path);
    }

    void aLostMicrophoneIsReportedOnceAndTheFilePlays()
    {
        pulsetest::TestMicrophone microphone(QStringLiteral("tst_video"));
        pulsetest::DefaultDevice chosen(QStringLiteral("source"), microphone.source());
        const QString path = m_dir.filePath(QStringLiteral("lost.mp4"));
        ErrorLog errors;
        CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(&errors, OutputVideo_MP4, path, videoOpt(RP_H264),
            audioOpt(false, true), MouseOpt(), false, WindowListOption_None);
        QVERIFY(recorder);
        // The sources are chosen when the recording starts.
        recorder->start();
        chosen.restore();
        pulsetest::playTone(microphone.feed(), 660, 500);
        pulsetest::waitForTones();
        microphone.unplug();
        QTRY_COMPARE(errors.count.load(), 1);
        QCOMPARE(errors.last.load(), int(SRError_Microphone));
        QTest::qWait(500);
        recorder = nullptr;

        QCOMPARE(errors.count.load(), 1);
        verifyTone(readFirstChannel(path), 660, 0.5);
        verifyLengthsMatch(path);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ColourWindow> m_window;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 7 && QByteArray(argv[1]) == "--record-until-asked")
        return recordUntilAsked(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
            std::atoi(argv[5]), std::atoi(argv[6]) != 0);
    TestVideoSound test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_videosound.moc"
