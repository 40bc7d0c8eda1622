// A camera recording with the microphone of the test sound server: a tone
// played into mic_feed, heard by the default source fake_mic.

#include "CameraTestTools.h"
#include "screencast-audio/MediaAnalysis.h"
#include "screencast-audio/PulseTestTools.h"
#include "screencast-audio/SoundChecks.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace cameratest;

class TestCameraSound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        playAsCamera(LivePicture);
        QCOMPARE(scInitialize(nullptr), 0);
    }

    void cleanupTestCase() { scUninitialize(); }

    void pauseCutsPictureAndSound()
    {
        CameraEvents events;
        CBasePtr<CCameraObject> camera = OpenCamera(&events, nullptr, CameraId, true);
        QVERIFY(camera);
        QCOMPARE(GetAudioCaptureDefaultDevice(), QStringLiteral("fake_mic"));
        camera->setAudioDevice(GetAudioCaptureDefaultDevice());
        const QString path = m_dir.filePath(QStringLiteral("with-sound.mov"));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(camera->startRecording(path), 0);
        QTest::qWait(3000);
        camera->pause();
        const double pausedAtS = clock.elapsed() / 1000.0;
        QTest::qWait(2000);
        camera->resume();
        const double resumedAtS = clock.elapsed() / 1000.0;
        pulsetest::playTone(QStringLiteral("mic_feed"), 1000, 1000);
        pulsetest::waitForTones();
        QTest::qWait(3000 - int(clock.elapsed() - resumedAtS * 1000));
        const double stoppedAtS = clock.elapsed() / 1000.0;
        QCOMPARE(camera->stopRecording(), 0);
        QTest::qWait(200);
        QCOMPARE(events.list(), QStringList { "finished" });

        // The pause left out; the timeline starts with the first picture, a moment after the start.
        const double recordedS = camera->duration();
        const double wallS = pausedAtS + stoppedAtS - resumedAtS;
        QVERIFY2(recordedS <= wallS + 0.01 && recordedS > wallS - 0.15,
            qPrintable(QStringLiteral("%1 s recorded in %2 s").arg(recordedS).arg(wallS)));
        const MovieFacts facts = movieFacts(path);
        QCOMPARE(facts.codec, QStringLiteral("h264"));
        QCOMPARE(facts.size, QSize(1280, 720));
        // The frame of sound an AAC track starts early moves the pictures after the first.
        QVERIFY2(qAbs(facts.seconds - recordedS) <= PictureEndSlackS + recordingtiming::AacFrameS + 1e-3,
            qPrintable(QStringLiteral("%1 s of pictures, %2 s recorded").arg(facts.seconds).arg(recordedS)));

        QCOMPARE(mediaanalysis::soundCodec(path), QStringLiteral("aac"));
        const mediaanalysis::Sound sound = mediaanalysis::readFirstChannel(path);
        soundchecks::verifyTone(sound, 1000, 1.0);
        // Right after the pause, not two seconds later: the pause cut the sound too.
        const double toneAtS = sound.startSeconds + mediaanalysis::loudStretch(sound).beginSeconds;
        QVERIFY2(toneAtS > pausedAtS - 0.15 && toneAtS < pausedAtS + 0.8,
            qPrintable(QStringLiteral("the tone at %1 s, the pause at %2 s").arg(toneAtS).arg(pausedAtS)));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCameraSound)
#include "tst_screencast_camera_sound.moc"
