// The sound track of screen recordings under Xvfb with the test sound server:
// tones played into rec_sink (system sound) and mic_feed (heard through fake_mic).

#include "MediaAnalysis.h"
#include "PulseTestTools.h"
#include "ScheduledBeep.h"
#include "SoundChecks.h"
#include "engine/ScreenCast.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

extern "C" {
#include <libavutil/time.h>
}

#include <atomic>
#include <memory>

using namespace mediaanalysis;
using namespace soundchecks;

namespace {

// The recorded area, covered by a window of one colour.
const QRect Area(0, 0, 160, 120);
constexpr int FrameRate = 30;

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

VideoOpt videoOpt(int codec, int frameRate = FrameRate)
{
    VideoOpt video;
    video.capture
        = CRect { double(Area.left()), double(Area.top()), double(Area.right() + 1), double(Area.bottom() + 1) };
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

// Sound and picture end together, within a frame or so.
void verifyLengthsMatch(const QString& path)
{
    const double sound = soundStreamSeconds(path);
    const double picture = pictureStreamSeconds(path);
    QVERIFY2(
        qAbs(sound - picture) < 0.1, qPrintable(QStringLiteral("sound %1 s, picture %2 s").arg(sound).arg(picture)));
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
        // The sine tones are at half of full scale each; summed, both keep their level.
        QVERIFY2(toneLevel(sound, tones, 440) > 0.3, qPrintable(QString::number(toneLevel(sound, tones, 440))));
        QVERIFY2(toneLevel(sound, tones, 1000) > 0.3, qPrintable(QString::number(toneLevel(sound, tones, 1000))));
        verifyLengthsMatch(path);
    }

    // The program passes the user's speaker delay minus 85 ms; the user's part alone moves the sound.
    void beepAndFlashLineUp_data()
    {
        QTest::addColumn<int>("speakerDelayMs");
        QTest::addColumn<int>("shiftMs");
        QTest::newRow("no speaker delay") << -85 << 0;
        QTest::newRow("sound 300 ms earlier") << -385 << -300;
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
        QTest::qWait(1000);
        recorder = nullptr;

        QCOMPARE(errors.count.load(), 0);
        const double flashSeconds = firstBrightPictureSeconds(path);
        QVERIFY(flashSeconds > 0.0);
        const Sound sound = readFirstChannel(path);
        QVERIFY(onsetSeconds(sound) >= 0.0);
        const double beepSeconds = sound.startSeconds + onsetSeconds(sound);
        const double offsetMs = (beepSeconds - flashSeconds) * 1000.0 - shiftMs;
        QVERIFY2(qAbs(offsetMs) < 40.0,
            qPrintable(QStringLiteral("beep at %1 s, flash at %2 s").arg(beepSeconds).arg(flashSeconds)));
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

QTEST_MAIN(TestVideoSound)
#include "tst_videosound.moc"
