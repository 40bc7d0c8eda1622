// Audio-only recordings against the test sound server: tones played into rec_sink
// (system sound) and mic_feed (heard through the default source fake_mic).

#include "MediaAnalysis.h"
#include "PulseTestTools.h"
#include "ScheduledBeep.h"
#include "SoundChecks.h"
#include "audio/AudioRecordFiles.h"
#include "engine/ScreenCast.h"
#include "support/EngineAccount.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavutil/time.h>
}

using namespace mediaanalysis;
using namespace soundchecks;
namespace AudioRecordFiles = screencast::audio::AudioRecordFiles;

// Qt Test runs initTestCase() first, then the other slots in the order declared, then
// cleanupTestCase(), so the tests share one initialised engine. They also share the track paths:
// each test sets its recorder to null to end the recording, and reads the tracks before the next
// test records.
class TestAudioRecording : public QObject {
    Q_OBJECT

private slots:
    // The directory is checked first because the log lies in it. The tests later read the engine's
    // own account of a recording back from the same log path.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(engineaccount::logInto(logPath()));
        QCOMPARE(scInitialize(nullptr), 0);
    }
    void cleanupTestCase() { scUninitialize(); }

    // The two tones differ in pitch and length, so swapped tracks would fail: verifyTone() takes
    // 440 Hz within 2 percent, 431.2 to 448.8 Hz, and 1.0 s within 0.1 s.
    void tonesOfBothSourcesLandInTheirTracks()
    {
        ErrorLog errors;
        CBasePtr<CAudioRecoderObject> recorder = scAudioRecord(&errors, true, true, QString());
        QVERIFY(recorder);
        QElapsedTimer recording;
        recording.start();
        recorder->start();
        // The waits before and after the tones keep both of them well inside the recording, so
        // that neither is cut at an end.
        QTest::qWait(300);
        pulsetest::playTone("rec_sink", 440, 1000);
        pulsetest::playTone("mic_feed", 1000, 600);
        pulsetest::waitForTones();
        QTest::qWait(300);
        const qint64 sizeWhileRecording = recorder->size();
        recorder = nullptr;
        // The timer was started before start() and is read after the release, so it encloses the
        // recording and gives an upper bound for its length.
        const double wallS = double(recording.nsecsElapsed()) / 1e9;

        QCOMPARE(errors.count.load(), 0);
        const Sound systemSound = readFirstChannel(AudioRecordFiles::SystemSoundPath());
        verifyTone(systemSound, 440, 1.0);
        verifyTone(readFirstChannel(AudioRecordFiles::MicrophonePath()), 1000, 0.6);
        // Both tracks hold the time the engine recorded, never more than passed.
        const engineaccount::SoundRecording account = engineaccount::lastSoundRecording(logPath());
        QVERIFY(account.found);
        QVERIFY2(
            qAbs(GetAudioRecordDuration() - account.recordedS) <= 1e-3, qPrintable(QString::number(account.recordedS)));
        QVERIFY2(qAbs(systemSound.seconds() - account.recordedS) <= 1e-3,
            qPrintable(
                QStringLiteral("%1 s of sound, %2 s recorded").arg(systemSound.seconds()).arg(account.recordedS)));
        QVERIFY2(account.recordedS <= wallS,
            qPrintable(QStringLiteral("%1 s recorded in %2 s").arg(account.recordedS).arg(wallS)));
        // The tones last 1000 and 600 ms, yet the files must be equally long: each track covers
        // the whole recording, silence included.
        QCOMPARE(QFileInfo(AudioRecordFiles::SystemSoundPath()).size(),
            QFileInfo(AudioRecordFiles::MicrophonePath()).size());
        // The size follows the recording: sound was written before the end.
        QVERIFY2(sizeWhileRecording > 0 && sizeWhileRecording <= account.bytes,
            qPrintable(
                QStringLiteral("%1 bytes while recording, %2 in all").arg(sizeWhileRecording).arg(account.bytes)));
    }

    // The tone plays on while the recorder is paused. Of its 2000 ms, the 800 ms from about 500 to
    // 1300 must be missing, which leaves 1.2 s of tone.
    void pauseCutsTheSoundOut()
    {
        ErrorLog errors;
        CBasePtr<CAudioRecoderObject> recorder = scAudioRecord(&errors, true, false, QString());
        QVERIFY(recorder);
        recorder->start();
        QTest::qWait(200);
        pulsetest::playTone("rec_sink", 880, 2000);
        QTest::qWait(500);
        recorder->pause();
        QTest::qWait(800);
        recorder->resume();
        pulsetest::waitForTones();
        QTest::qWait(300);
        recorder = nullptr;

        verifyTone(readFirstChannel(AudioRecordFiles::SystemSoundPath()), 880, 2.0 - 0.8);
        // The microphone was not asked for, so there must be no track of it, not even one left by
        // an earlier recording.
        QVERIFY(!QFile::exists(AudioRecordFiles::MicrophonePath()));
    }

    void aLostSourceIsReportedOnceAndTheRecordingKeepsWhatItHas()
    {
        pulsetest::TestMicrophone microphone(QStringLiteral("tst_lost"));
        // Declared after the microphone and so destroyed before it: the old default is back before
        // the device is unloaded.
        pulsetest::DefaultDevice chosen(QStringLiteral("source"), microphone.source());

        ErrorLog errors;
        CBasePtr<CAudioRecoderObject> recorder = scAudioRecord(&errors, false, true, QString());
        // The default goes back before start(), so the test also needs the recorder to stay with
        // the source that was the default when it was created.
        chosen.restore();
        QVERIFY(recorder);
        recorder->start();
        pulsetest::playTone(microphone.feed(), 660, 500);
        pulsetest::waitForTones();
        microphone.unplug();
        // The loss is reported some time after the unplugging, so the count is polled instead of
        // read once.
        QTRY_COMPARE(errors.count.load(), 1);
        QCOMPARE(errors.last.load(), int(SRError_Microphone));
        // Gives a second report time to arrive; the count is compared with 1 again after the
        // release.
        QTest::qWait(500);
        recorder = nullptr;

        QCOMPARE(errors.count.load(), 1);
        verifyTone(readFirstChannel(AudioRecordFiles::MicrophonePath()), 660, 0.5);
        // The 500 ms tone and the 500 ms wait after the loss add up to a second, so the
        // recording's time must have run on without its source.
        QVERIFY(GetAudioRecordDuration() > 1.0);
    }

    // A source that delivers nothing yet holds up neither the program nor the
    // sound after it; sound the server loses later is a gap, and the sound after
    // it keeps its place.
    void aStallingSourceLeavesTheSoundInPlace()
    {
        pulsetest::TestMicrophone microphone(QStringLiteral("tst_stall"));
        // Keeps the sink awake, and beeps at a known instant.
        ScheduledBeep beeper(microphone.feed());
        QVERIFY(beeper.isOpen());
        pulsetest::DefaultDevice chosen(QStringLiteral("source"), microphone.source());
        // Suspended before the recorder is created, so that the source has nothing to deliver
        // while scAudioRecord() runs. The limit of 500 ms below shows that creation does not wait
        // for it.
        pulsetest::pactl({ "suspend-sink", microphone.feed(), "1" });

        ErrorLog errors;
        QElapsedTimer creating;
        creating.start();
        CBasePtr<CAudioRecoderObject> recorder = scAudioRecord(&errors, false, true, QString());
        const qint64 creatingMs = creating.elapsed();
        chosen.restore();
        QVERIFY(recorder);
        QVERIFY2(creatingMs < 500, qPrintable(QStringLiteral("%1 ms to create").arg(creatingMs)));
        // The same clock as the one beep() answers in, so that the two instants can be subtracted.
        const int64_t startUs = av_gettime_relative();
        recorder->start();
        // Counted from the start, the source stalls until about 500 ms, delivers until 1000,
        // stalls again until 1800 and then delivers until the beep at about 3000 ms.
        QTest::qWait(500);
        pulsetest::pactl({ "suspend-sink", microphone.feed(), "0" });
        QTest::qWait(500);
        pulsetest::pactl({ "suspend-sink", microphone.feed(), "1" });
        QTest::qWait(800);
        pulsetest::pactl({ "suspend-sink", microphone.feed(), "0" });
        QTest::qWait(1200);
        const int64_t beepAtUs = beeper.beep(1000, 300);
        // beep() returns before the beep is heard, so this waits out the time left until then,
        // plus 300 ms for the beep itself and 300 ms to spare.
        QTest::qWait(int((beepAtUs - av_gettime_relative()) / 1000) + 600);
        recorder = nullptr;

        QCOMPARE(errors.count.load(), 0);
        const Sound sound = readFirstChannel(AudioRecordFiles::MicrophonePath());
        const double beepSeconds = onsetSeconds(sound);
        // A start at 5000000 µs and a beep at 8020000 µs want the onset at 3.02 s, and 2.87 to
        // 3.17 s passes. Without a beep in the track the onset is negative and fails.
        const double wantedSeconds = double(beepAtUs - startUs) / 1e6;
        // Sound that lost its place after a stall would be off by the stall, half a second or
        // more; the beeper's own silence may run short on a loaded machine and play the beep a
        // few tens of milliseconds late (62 ms was seen beside a full parallel run).
        QVERIFY2(qAbs(beepSeconds - wantedSeconds) < 0.15,
            qPrintable(QStringLiteral("beep at %1 s, played at %2 s").arg(beepSeconds).arg(wantedSeconds)));
    }

    // The program's thread waits for the last moments' sound once, not once per source.
    void releaseWaitsOnceForSourcesThatStall()
    {
        pulsetest::TestMicrophone microphone(QStringLiteral("tst_quiet"));
        // The feed becomes the default sink as well, so that system sound and microphone both
        // depend on the one suspended device and stall together.
        pulsetest::DefaultDevice chosenSink(QStringLiteral("sink"), microphone.feed());
        pulsetest::DefaultDevice chosenSource(QStringLiteral("source"), microphone.source());
        pulsetest::pactl({ "suspend-sink", microphone.feed(), "1" });
        ErrorLog errors;
        CBasePtr<CAudioRecoderObject> recorder = scAudioRecord(&errors, true, true, QString());
        chosenSink.restore();
        chosenSource.restore();
        QVERIFY(recorder);
        QElapsedTimer wall;
        wall.start();
        recorder->start();
        QTest::qWait(300);
        // Times the release alone, which runs on this thread; the wall timer covers the whole
        // recording and bounds its length from above.
        QElapsedTimer releasing;
        releasing.start();
        recorder = nullptr;
        const qint64 releasingMs = releasing.elapsed();
        const double wallS = double(wall.nsecsElapsed()) / 1e9;

        QVERIFY2(releasingMs < 1500, qPrintable(QStringLiteral("%1 ms to release").arg(releasingMs)));
        QCOMPARE(errors.count.load(), 0);
        QCOMPARE(QFileInfo(AudioRecordFiles::SystemSoundPath()).size(),
            QFileInfo(AudioRecordFiles::MicrophonePath()).size());
        // Silent sources still fill the time recorded, up to the release.
        const engineaccount::SoundRecording account = engineaccount::lastSoundRecording(logPath());
        QVERIFY(account.found);
        QVERIFY2(GetAudioRecordDuration() >= 0.3 && account.recordedS <= wallS,
            qPrintable(QStringLiteral("%1 s recorded in %2 s").arg(GetAudioRecordDuration()).arg(wallS)));
    }

    void lastRecordingIsRestoredAfterACrashAndDeletedOnRequest()
    {
        ErrorLog errors;
        CBasePtr<CAudioRecoderObject> recorder = scAudioRecord(&errors, true, false, QString());
        QVERIFY(recorder);
        recorder->start();
        QTest::qWait(500);
        DeleteAudioRecordTempFiles(); // refused while it records
        recorder = nullptr;
        // More than 0.4 s after a wait of 500 ms shows that the delete call above left the running
        // recording alone.
        const double seconds = GetAudioRecordDuration();
        QVERIFY(seconds > 0.4);

        // A crash leaves the header's sizes behind the sound.
        QFile track(AudioRecordFiles::SystemSoundPath());
        QVERIFY(track.open(QIODevice::ReadWrite));
        // In a plain 44-byte WAV header, bytes 40 to 43 hold the size of the sound data. Zeroing
        // them makes the track claim to be empty while its samples are still there.
        QVERIFY(track.seek(40));
        QVERIFY(track.write(QByteArray(4, '\0')) == 4);
        track.close();
        QVERIFY(RestoreAudioRecordTempFiles());
        // The restored track must decode to the length reported before the damage, so the size has
        // to be worked out again from the file.
        QCOMPARE(readFirstChannel(track.fileName()).seconds(), seconds);

        DeleteAudioRecordTempFiles();
        QCOMPARE(GetAudioRecordDuration(), 0.0);
        QVERIFY(!RestoreAudioRecordTempFiles());
    }

    // Refused are a recording with no source, one with this path of the caller's own, and a second
    // one while the first is held. The first need not be started for that, only kept alive.
    void recordingsThatCannotBeMadeAreRefused()
    {
        ErrorLog errors;
        QVERIFY(!scAudioRecord(&errors, false, false, QString()));
        QVERIFY(!scAudioRecord(&errors, true, false, QStringLiteral("/tmp/elsewhere.wav")));
        CBasePtr<CAudioRecoderObject> first = scAudioRecord(&errors, true, false, QString());
        QVERIFY(first);
        QVERIFY(!scAudioRecord(&errors, true, false, QString()));
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("engine.log")); }

    // Holds the engine's log and is removed with the test object, after cleanupTestCase() has shut
    // the engine down.
    QTemporaryDir m_dir;
};

// Needs no display: a QCoreApplication is enough for the event loop that qWait() and QTRY_COMPARE
// run. The moc output is included below because the Q_OBJECT class is defined in a source file,
// not a header.
QTEST_GUILESS_MAIN(TestAudioRecording)
#include "tst_audiorecording.moc"
