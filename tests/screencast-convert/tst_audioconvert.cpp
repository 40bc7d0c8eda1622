// Audio conversions of the engine's last audio recording. Each test writes the
// recording itself, as the engine's track files, and decodes what comes out.

#include "audio/AudioRecordFiles.h"
#include "engine/ScreenCast.h"
#include "screencast-audio/MediaAnalysis.h"
#include "support/EngineTracks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cmath>

using namespace mediaanalysis;
using namespace enginetracks;
namespace AudioRecordFiles = screencast::audio::AudioRecordFiles;

namespace {

constexpr int SampleRate = 48000;
constexpr double RecordingS = 3.0;
// Each track has a tone of its own, so the level at one frequency tells whether that track got
// into the result.
constexpr double SystemToneHz = 440.0;
constexpr double MicrophoneToneHz = 1000.0;
// Both tones together stay clear of clipping.
constexpr double ToneAmplitude = 0.3;
// A lossy codec's length is exact to its frame, which is at most 2048 samples here.
constexpr double CodecFrameS = 2048.0 / SampleRate;
// How long a test waits for a callback or for first progress before it goes on to its checks.
constexpr int ConversionTimeoutMs = 20000;

// A value of its own for every frame of a second and more: a sample out of
// place shows.
Sample rampAt(int64_t frame)
{
    // Frame 0 gives -16000, frame 31999 gives 15999, and frame 32000 starts over at -16000.
    constexpr int64_t period = 32000;
    return Sample(frame % period - period / 2);
}

// Writes to the engine's own track paths. The conversion is given only a target, so it has to find
// its input there.
void writeTwoTones(double durationS = RecordingS)
{
    writeTrack(AudioRecordFiles::SystemSoundPath(), durationS, tone(SystemToneHz, ToneAmplitude));
    writeTrack(AudioRecordFiles::MicrophonePath(), durationS, tone(MicrophoneToneHz, ToneAmplitude));
}

class CompletionLog : public CAudioConvertCallback {
public:
    void OnComplete(int code) override
    {
        // The code is stored before the count goes up, so a reader that sees the count also finds
        // the code that belongs to it.
        lastCode = code;
        ++count;
    }

    std::atomic<int> count { 0 };
    // Stays -1 until a callback comes, which keeps "not called" apart from the success code 0.
    std::atomic<int> lastCode { -1 };
};

// A conversion run to its end and released.
struct Finished {
    bool created = false;
    int callbacks = 0;
    int code = -1;
    double progressPercent = 0.0;
};

// Runs one conversion as a blocking call. A refused request gives no converter, so the wait is
// skipped and created stays false. After a timeout the converter is released all the same and
// callbacks stays 0, which the tests then notice.
Finished convert(const QString& path, int fileType, int quality = RP_Quality_Middle)
{
    Finished finished;
    CompletionLog log;
    CBasePtr<CAudioConvertObject> converter = scAudioConvert(&log, path, fileType, quality);
    finished.created = bool(converter);
    QElapsedTimer waited;
    waited.start();
    while (converter && log.count == 0 && waited.elapsed() < ConversionTimeoutMs)
        QThread::msleep(5);
    // The progress has to be read while the converter still exists.
    if (converter)
        finished.progressPercent = converter->progress();
    // Released before the log is read, so a callback that came during the release would be counted
    // too. The converter was given a pointer to the log, which therefore has to live longer.
    converter = nullptr;
    finished.callbacks = log.count;
    finished.code = log.lastCode;
    return finished;
}

// Measures over the full decoded length, so a tone that is missing from part of the file lowers
// the result.
double wholeToneLevel(const Sound& sound, double frequencyHz)
{
    return toneLevel(sound, Stretch { 0.0, sound.seconds() }, frequencyHz);
}

} // namespace

class TestAudioConvert : public QObject {
    Q_OBJECT

private slots:
    // As the program calls it: with the engine open.
    void initTestCase() { QCOMPARE(scInitialize(nullptr), 0); }
    void cleanupTestCase() { scUninitialize(); }
    // Runs before each test and each data row. It removes the tracks of the one before, so a test
    // has just the tracks it writes, and swaps in an empty output folder; the old one is deleted
    // with its contents by the reset.
    void init()
    {
        QVERIFY(AudioRecordFiles::Delete());
        m_output.reset(new QTemporaryDir);
        QVERIFY(m_output->isValid());
    }

    void bothTracksMixIntoEachFileType_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("codec");
        QTest::newRow("m4a") << int(OutputAudio_M4A) << "aac";
        QTest::newRow("caf") << int(OutputAudio_CAF) << "alac";
        QTest::newRow("mp3") << int(OutputAudio_MP3) << "mp3";
        QTest::newRow("ogg") << int(OutputAudio_OGG) << "vorbis";
        QTest::newRow("opus") << int(OutputAudio_OPUS) << "opus";
        QTest::newRow("flac") << int(OutputAudio_FLAC) << "flac";
        QTest::newRow("wma") << int(OutputAudio_WMA) << "wmav2";
        QTest::newRow("wav") << int(OutputAudio_WAV) << "pcm_s16le";
    }
    void bothTracksMixIntoEachFileType()
    {
        QFETCH(int, fileType);
        QFETCH(QString, codec);
        writeTwoTones();
        // The row's name doubles as the file suffix, so renaming a row changes the name of the
        // file that is written.
        const QString target = m_output->filePath(QStringLiteral("sound.") + QTest::currentDataTag());

        const Finished finished = convert(target, fileType);
        QVERIFY(finished.created);
        QCOMPARE(finished.callbacks, 1);
        QCOMPARE(finished.code, 0);
        QCOMPARE(finished.progressPercent, 100.0);

        QCOMPARE(soundCodec(target), codec);
        const Sound sound = readFirstChannel(target);
        // The tolerance is 2048 samples at 48000 per second, about 43 ms.
        QVERIFY2(qAbs(sound.seconds() - RecordingS) <= CodecFrameS,
            qPrintable(QStringLiteral("%1 s decoded").arg(sound.seconds())));
        // Each tone must keep 80 percent of its level, 0.24 of 0.3. A mix that averaged the two
        // tracks would leave 0.15 and fail.
        QVERIFY(wholeToneLevel(sound, SystemToneHz) > ToneAmplitude * 0.8);
        QVERIFY(wholeToneLevel(sound, MicrophoneToneHz) > ToneAmplitude * 0.8);
    }

    void aLoneMicrophoneTrackConverts()
    {
        writeTrack(AudioRecordFiles::MicrophonePath(), RecordingS, tone(MicrophoneToneHz, ToneAmplitude));
        const QString target = m_output->filePath(QStringLiteral("voice.m4a"));

        const Finished finished = convert(target, OutputAudio_M4A);
        QCOMPARE(finished.code, 0);
        const Sound sound = readFirstChannel(target);
        QVERIFY(qAbs(sound.seconds() - RecordingS) <= CodecFrameS);
        QVERIFY(wholeToneLevel(sound, MicrophoneToneHz) > ToneAmplitude * 0.8);
        // The system track does not exist here, so its tone must stay under 0.015. This also shows
        // that the level at one frequency does not pick up the other tone.
        QVERIFY(wholeToneLevel(sound, SystemToneHz) < ToneAmplitude * 0.05);
    }

    // Lossless, so every sample can be compared: the file starts and ends at the
    // kept range's samples, a range past the end stopping at the recording's end.
    void theKeptRangeIsCutAtItsSamples_data()
    {
        QTest::addColumn<double>("beginS");
        QTest::addColumn<double>("endS");
        QTest::addColumn<int>("firstFrame");
        QTest::addColumn<int>("frames");
        // At 48000 samples per second 1.25 s is frame 60000 and 2.5 s is frame 120000, which
        // leaves 60000 frames.
        QTest::newRow("inside") << 1.25 << 2.5 << 60000 << 60000;
        // The 3 s recording ends at frame 144000, so 48000 frames remain from frame 96000 on,
        // whatever the range's end says.
        QTest::newRow("past the end") << 2.0 << 99.0 << 96000 << 48000;
    }
    void theKeptRangeIsCutAtItsSamples()
    {
        QFETCH(double, beginS);
        QFETCH(double, endS);
        QFETCH(int, firstFrame);
        QFETCH(int, frames);
        writeTrack(AudioRecordFiles::SystemSoundPath(), RecordingS, rampAt);
        // A silent second track adds nothing to the mix, so the ramp must come out unchanged.
        writeTrack(AudioRecordFiles::MicrophonePath(), RecordingS, [](int64_t) { return Sample(0); });
        AudioRecordFiles::SetKeptRange({ beginS, endS });
        const QString target = m_output->filePath(QStringLiteral("kept.wav"));

        QCOMPARE(convert(target, OutputAudio_WAV).code, 0);
        const Sound sound = readFirstChannel(target);
        QCOMPARE(int(sound.samples.size()), frames);
        // The decoded samples are floats, so the 16-bit value is divided by 32768. For the first
        // row frame 60000 has the ramp value 12000, which makes about 0.366.
        QCOMPARE(sound.samples.front(), rampAt(firstFrame) / 32768.0f);
        QCOMPARE(sound.samples.back(), rampAt(firstFrame + frames - 1) / 32768.0f);
    }

    // A new engine knows nothing of the range kept while the one before was open.
    void closingTheEngineForgetsTheKeptRange()
    {
        AudioRecordFiles::SetKeptRange({ 1.0, 2.0 });
        scUninitialize();
        // The engine is opened again not just for the check below: the tests after this one and
        // cleanupTestCase expect it open.
        QCOMPARE(scInitialize(nullptr), 0);
        QVERIFY(!AudioRecordFiles::LastKeptRange());
    }

    void releaseStopsWithoutFileOrCallback()
    {
        // Long enough that the release lands well before the end.
        constexpr double longRecordingS = 20.0;
        writeTwoTones(longRecordingS);
        const QString target = m_output->filePath(QStringLiteral("released.mp3"));
        CompletionLog log;
        CBasePtr<CAudioConvertObject> converter = scAudioConvert(&log, target, OutputAudio_MP3, RP_Quality_Highest);
        QVERIFY(converter);
        QElapsedTimer waited;
        waited.start();
        // Yields and does not sleep, so the first progress is seen early and the release falls in
        // the middle of the work.
        while (converter->progress() == 0.0 && waited.elapsed() < ConversionTimeoutMs)
            QThread::yieldCurrentThread();
        const double progressPercent = converter->progress();
        converter = nullptr;

        // Shows that the release really interrupted a running conversion. Without this the checks
        // below would also pass for one that had not begun.
        QVERIFY(progressPercent > 0.0 && progressPercent < 100.0);
        // Read right after the release, without waiting, so the release itself has to end the
        // work.
        QCOMPARE(log.count.load(), 0);
        // Lists the whole folder with hidden entries, so a partial file under some other name is
        // found too.
        QCOMPARE(
            QDir(m_output->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void failuresAreReportedAndLeaveNoFile_data()
    {
        QTest::addColumn<bool>("brokenSystemTrack");
        QTest::addColumn<bool>("targetUnderAFile");
        QTest::addColumn<int>("code");
        // One broken track is enough: the microphone track stays valid, and the conversion must
        // still fail and not fall back to it.
        QTest::newRow("a track that is no recording") << true << false << int(SRError_Unknown);
        QTest::newRow("a folder that cannot exist") << false << true << int(SRError_WriteFile);
    }
    void failuresAreReportedAndLeaveNoFile()
    {
        QFETCH(bool, brokenSystemTrack);
        QFETCH(bool, targetUnderAFile);
        QFETCH(int, code);
        writeTwoTones();
        if (brokenSystemTrack) {
            QFile broken(AudioRecordFiles::SystemSoundPath());
            QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Replaces the whole track, since the file was opened with Truncate, with bytes that
            // are no recording.
            broken.write(QByteArray(64 * 1024, 'x'));
        }
        QString target = m_output->filePath(QStringLiteral("out.flac"));
        if (targetUnderAFile) {
            QFile regular(m_output->filePath(QStringLiteral("regular")));
            QVERIFY(regular.open(QIODevice::WriteOnly));
            // A path that runs through a regular file. The folder cannot even be created, so the
            // error does not depend on whether the conversion makes missing folders.
            target = regular.fileName() + QStringLiteral("/out.flac");
        }

        const Finished finished = convert(target, OutputAudio_FLAC);
        // These failures show up only once the conversion runs: there is a converter, and the
        // error arrives through its callback.
        QVERIFY(finished.created);
        QCOMPARE(finished.callbacks, 1);
        QCOMPARE(finished.code, code);
        QVERIFY(!QFile::exists(target));
        // In the second case the target lies below the regular file, so the plain name in the
        // output folder is checked as well.
        QVERIFY(!QFile::exists(m_output->filePath(QStringLiteral("out.flac"))));
    }

    // Each row spoils one thing and keeps the rest valid, so a refusal can be put down to that one
    // thing.
    void wrongRequestsMakeNoConversion_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<double>("keptS"); // the kept range's length; negative keeps all
        QTest::addColumn<bool>("hasPath");
        QTest::newRow("unknown file type")
            << int(OutputAudio_WAV) + 1 << int(RP_Quality_Middle) << true << -1.0 << true;
        QTest::newRow("negative file type") << -1 << int(RP_Quality_Middle) << true << -1.0 << true;
        QTest::newRow("quality 0") << int(OutputAudio_MP3) << 0 << true << -1.0 << true;
        QTest::newRow("quality past lossless")
            << int(OutputAudio_MP3) << int(RP_Quality_Lossless) + 1 << true << -1.0 << true;
        QTest::newRow("no path") << int(OutputAudio_MP3) << int(RP_Quality_Middle) << true << -1.0 << false;
        QTest::newRow("no recording") << int(OutputAudio_MP3) << int(RP_Quality_Middle) << false << -1.0 << true;
        QTest::newRow("empty kept range") << int(OutputAudio_MP3) << int(RP_Quality_Middle) << true << 0.0 << true;
    }
    void wrongRequestsMakeNoConversion()
    {
        QFETCH(int, fileType);
        QFETCH(int, quality);
        QFETCH(bool, recorded);
        QFETCH(double, keptS);
        QFETCH(bool, hasPath);
        if (recorded)
            writeTwoTones();
        // Negative sets no range. A length of 0 makes the range from 1.0 to 1.0 s, which is set
        // but empty.
        if (keptS >= 0.0)
            AudioRecordFiles::SetKeptRange({ 1.0, 1.0 + keptS });
        const QString target = hasPath ? m_output->filePath(QStringLiteral("never.mp3")) : QString();

        const Finished finished = convert(target, fileType, quality);
        // A wrong request is refused at the call itself: no converter and no callback, unlike a
        // failure during the conversion. A caller has to check the returned object before it waits
        // for a completion.
        QVERIFY(!finished.created);
        QCOMPARE(finished.callbacks, 0);
        QVERIFY(QDir(m_output->path()).isEmpty());
    }

private:
    // Held by pointer so that init can replace it: a QTemporaryDir keeps one folder for its whole
    // life.
    std::unique_ptr<QTemporaryDir> m_output;
};

// Needs only a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAudioConvert)
#include "tst_audioconvert.moc"
