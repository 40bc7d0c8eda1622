// A camera recording with the microphone of the test sound server: a tone
// played into mic_feed, heard by the default source fake_mic.

#include "CameraTestTools.h"
#include "screencast-audio/MediaAnalysis.h"
#include "screencast-audio/PulseTestTools.h"
#include "screencast-audio/SoundChecks.h"
#include "support/EngineAccount.h"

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
        QVERIFY(engineaccount::logInto(logPath()));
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
        QElapsedTimer wall;
        wall.start();
        QCOMPARE(camera->startRecording(path), 0);
        QTest::qWait(3000);
        camera->pause();
        const double pausedAtS = camera->duration();
        QTest::qWait(2000);
        // Nothing is recorded while paused.
        QCOMPARE(camera->duration(), pausedAtS);
        camera->resume();
        const double wallPausedS = double(wall.nsecsElapsed()) / 1e9;
        const double playedFromS = camera->duration();
        pulsetest::playTone(QStringLiteral("mic_feed"), 1000, 1000);
        pulsetest::waitForTones();
        const double playedUntilS = camera->duration();
        QTest::qWait(1000);
        QCOMPARE(camera->stopRecording(), 0);
        const double wallS = double(wall.nsecsElapsed()) / 1e9;
        QTest::qWait(200);
        QCOMPARE(events.list(), QStringList { "finished" });

        // The pause left out: never more recorded than the wall time without it.
        const double recordedS = camera->duration();
        QVERIFY2(recordedS <= wallS - (wallPausedS - pausedAtS),
            qPrintable(QStringLiteral("%1 s recorded in %2 s, %3 s of them before the resume")
                           .arg(recordedS)
                           .arg(wallS)
                           .arg(wallPausedS)));
        const MovieFacts facts = movieFacts(path);
        QCOMPARE(facts.codec, QStringLiteral("h264"));
        QCOMPARE(facts.size, QSize(1280, 720));
        // The frame of sound an AAC track starts early moves the pictures after the first.
        const engineaccount::Recording account = engineaccount::lastCameraRecording(logPath());
        engineaccount::verifyFileMatches(
            account, facts.pictures, facts.seconds, 30, recordingtiming::AacFrameS, engineaccount::Pauses::Resumed);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(qAbs(account.recordedS - recordedS) <= 1e-3, qPrintable(engineaccount::describe(account)));

        QCOMPARE(mediaanalysis::soundCodec(path), QStringLiteral("aac"));
        const mediaanalysis::Sound sound = mediaanalysis::readFirstChannel(path);
        soundchecks::verifyTone(sound, 1000, 1.0);
        // Where the recording was while the tone played, not two seconds later:
        // the pause cut the sound too.
        const double toneAtS = sound.startSeconds + mediaanalysis::loudStretch(sound).beginSeconds;
        QVERIFY2(toneAtS >= playedFromS - recordingtiming::AacFrameS && toneAtS <= playedUntilS,
            qPrintable(QStringLiteral("the tone at %1 s, played from %2 s to %3 s of the recording")
                           .arg(toneAtS)
                           .arg(playedFromS)
                           .arg(playedUntilS)));
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("engine.log")); }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCameraSound)
#include "tst_screencast_camera_sound.moc"
