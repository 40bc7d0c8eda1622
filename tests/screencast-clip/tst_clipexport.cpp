/*
 * Cuts clips from small recordings and checks them by reading the written file back. The sources
 * are written once, before the tests, into a temporary folder that the tests share, and clips with
 * the same suffix share one path, so a test removes the old clip before it exports. exportClip
 * turns the asynchronous job into a blocking call and reports how it ended. Expected pictures and
 * beeps are read from the source with the same reader, so a test compares file with file.
 */
#include "ClipFixture.h"
#include "ClipReading.h"
#include "engine/EngineTypes.h"
#include "engine/RecordEnums.h"
#include "player/ClipExport.h"

#include <QtTest>

#include <cmath>
#include <memory>

using screencast::player::ClipContainer;
using screencast::player::ClipExportJob;

// Lets the enum travel through the QTest columns and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ClipContainer)

class TestClipExport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot first, and each _data slot just before its test, so the _data slots
    // can already read the sources written here.
    void initTestCase();
    void cutsAtTheRightPicturesAndSamples_data();
    void cutsAtTheRightPicturesAndSamples();
    void copiesWholeGroupsAsStored_data();
    void copiesWholeGroupsAsStored();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void refusesWhatItCannotCut_data();
    void refusesWhatItCannotCut();

private:
    QString source(const QString& name) const { return m_dir.filePath(name); }
    QString target(const QString& suffix) const { return m_dir.filePath(QStringLiteral("clip.") + suffix); }

    // Deleted with its contents when the test object goes.
    QTemporaryDir m_dir;
};

namespace {

// An export waits this long at most: the longest here takes a second or two.
constexpr int exportTimeoutMs = 60000;
constexpr double frameS = 1.0 / clipfixture::FrameRate;
// AAC codes whole frames of 1024 samples.
constexpr double aacFrameS = 1024.0 / clipfixture::SampleRate;
// A beep's first loud sample, after AAC smeared its edge.
constexpr double soundToleranceS = 0.002;
// still-end.mp4 shows no new picture in its last second.
constexpr int stillEndSeconds = 1;

// The defaults are what a job leaves that never calls back: no completion and no success.
struct Outcome {
    int completions = 0;
    bool succeeded = false;
    double progress = 0.0;
    qint64 fileSize = 0;
};

// Starts an export and blocks until its callback or the timeout. This thread runs no event loop
// while it waits, so the callback cannot be one that is queued to it.
Outcome exportClip(const QString& source, const QString& target, double beginS, double endS, ClipContainer container)
{
    Outcome outcome;
    QSemaphore done;
    {
        // The inner block destroys the job before the outcome is returned. The callback holds
        // references to outcome and done, so both have to outlive the job.
        ClipExportJob job(source, target, beginS, endS, container, [&](bool succeeded) {
            ++outcome.completions;
            outcome.succeeded = succeeded;
            // Released last: whoever acquires the semaphore then sees the two fields written
            // above, although they are not atomic.
            done.release();
        });
        job.start();
        // A timeout only warns here. Completions then stays 0, or success false, and the caller's
        // checks fail.
        if (!done.tryAcquire(1, exportTimeoutMs))
            qWarning("the export did not end");
        outcome.progress = job.progress();
        outcome.fileSize = job.fileSize();
    }
    return outcome;
}

} // namespace

void TestClipExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    using clipfixture::Recording;
    QVERIFY(clipfixture::write(source("h264.mp4"), Recording { OutputVideo_MP4, RP_H264, AudioCodec_AAC }));
    QVERIFY(clipfixture::write(source("hevc.mp4"), Recording { OutputVideo_MP4, RP_HEVC, AudioCodec_AAC }));
    QVERIFY(clipfixture::write(source("prores.mov"), Recording { OutputVideo_MOV, RP_ProRes422, AudioCodec_PCM16 }));
    QVERIFY(clipfixture::write(source("still-end.mp4"),
        Recording { OutputVideo_MP4, RP_HEVC, AudioCodec_AAC, QSize(320, 240), 4, stillEndSeconds }));
    // The cuts below mean what they say only with key pictures exactly every 2 s.
    const std::vector<double> keys = clipreading::keyPictureTimes(source("h264.mp4"));
    // Four seconds with a key picture every 2 s make two of them. The check also guards the use of
    // keys[1] below.
    QCOMPARE(int(keys.size()), 2);
    // Half a frame is about 17 ms, so a key picture one picture early or late is noticed.
    QVERIFY(std::abs(keys[1] - keys[0] - 2.0) < frameS / 2);
}

void TestClipExport::cutsAtTheRightPicturesAndSamples_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<ClipContainer>("container");
    QTest::addColumn<double>("beginS");
    QTest::addColumn<double>("endS");
    QTest::addColumn<QString>("pictureCodec");
    QTest::addColumn<QString>("soundCodec");
    // Read from the file and not written as 2.0, so that the row below begins exactly at the
    // stored time of the key picture.
    const double secondKeyS = clipreading::keyPictureTimes(source("h264.mp4")).at(1);

    // The range from 1.0 to 2.5 s begins between two key pictures and runs over the second, so the
    // clip takes the tail of one group and the head of the next.
    QTest::newRow("H.264 into MP4") << "h264.mp4" << ClipContainer::Mp4 << 1.0 << 2.5 << "h264"
                                    << "aac";
    QTest::newRow("H.264 into MOV") << "h264.mp4" << ClipContainer::Mov << 1.0 << 2.5 << "h264"
                                    << "aac";
    QTest::newRow("H.264 into M4V") << "h264.mp4" << ClipContainer::M4v << 1.0 << 2.5 << "h264"
                                    << "aac";
    // A GIF has no sound, so the expected sound codec is empty and the sound checks are skipped.
    QTest::newRow("H.264 into GIF") << "h264.mp4" << ClipContainer::Gif << 1.0 << 2.5 << "gif"
                                    << "";
    QTest::newRow("H.264 from a key picture") << "h264.mp4" << ClipContainer::Mp4 << secondKeyS << 3.5 << "h264"
                                              << "aac";
    // No key picture lies between 0.4 and 1.3 s, so there is no group start within the clip to
    // copy from.
    QTest::newRow("H.264 within one group") << "h264.mp4" << ClipContainer::Mp4 << 0.4 << 1.3 << "h264"
                                            << "aac";
    QTest::newRow("HEVC into MP4") << "hevc.mp4" << ClipContainer::Mp4 << 1.0 << 2.5 << "hevc"
                                   << "aac";
    QTest::newRow("HEVC into M4V, which takes H.264 only") << "hevc.mp4" << ClipContainer::M4v << 1.0 << 2.5 << "h264"
                                                           << "aac";
    QTest::newRow("ProRes and PCM into MOV") << "prores.mov" << ClipContainer::Mov << 1.0 << 2.5 << "prores"
                                             << "pcm_s16le";
    QTest::newRow("ProRes and PCM into MP4, which takes neither")
        << "prores.mov" << ClipContainer::Mp4 << 1.0 << 2.5 << "h264"
        << "aac";
    // The last picture of a still screen lasts until the recording's end, not one frame.
    const double stillEndFileS = 4.0;
    QTest::newRow("still end, copied") << "still-end.mp4" << ClipContainer::Mp4 << 1.0 << stillEndFileS << "hevc"
                                       << "aac";
    QTest::newRow("still end, encoded anew") << "still-end.mp4" << ClipContainer::M4v << 1.0 << stillEndFileS << "h264"
                                             << "aac";
    QTest::newRow("still end into GIF") << "still-end.mp4" << ClipContainer::Gif << 1.0 << stillEndFileS << "gif"
                                        << "";
}

void TestClipExport::cutsAtTheRightPicturesAndSamples()
{
    QFETCH(QString, sourceName);
    QFETCH(ClipContainer, container);
    QFETCH(double, beginS);
    QFETCH(double, endS);
    QFETCH(QString, pictureCodec);
    QFETCH(QString, soundCodec);
    // The enum's value is the index into this list, so the list has to keep the order of the
    // enumerators.
    const QString clip = target(QStringList { "mp4", "mov", "m4v", "gif" }.at(int(container)));
    QFile::remove(clip);

    const Outcome outcome = exportClip(source(sourceName), clip, beginS, endS, container);
    QCOMPARE(outcome.completions, 1);
    QVERIFY(outcome.succeeded);
    QCOMPARE(outcome.progress, 1.0);
    QCOMPARE(outcome.fileSize, QFileInfo(clip).size());

    const clipreading::Reading reading = clipreading::read(clip);
    QVERIFY(reading.opened);
    QCOMPARE(reading.errors, 0);
    QVERIFY(reading.timesGrow);
    QCOMPARE(reading.pictureCodec, pictureCodec);
    // Has to come before front() and back(), which need at least one element.
    QVERIFY(!reading.numbers.empty());
    QCOMPARE(reading.numbers.front(), clipreading::numberShownAt(source(sourceName), beginS));
    // The end itself is not part of the clip, so the expected picture is the one shown a tenth of
    // a frame earlier. For an end of 2.5 s that is the picture from 2.467 to 2.5 s, not the one
    // that starts at 2.5 s.
    QCOMPARE(reading.numbers.back(), clipreading::numberShownAt(source(sourceName), endS - frameS / 10));
    // A step of exactly one shows a dropped, repeated or swapped picture, above all where encoded
    // and copied parts meet.
    for (size_t i = 1; i < reading.numbers.size(); ++i)
        QCOMPARE(reading.numbers[i], reading.numbers[i - 1] + 1);
    // QCOMPARE's tolerance for doubles is relative, so against zero it allows none.
    QCOMPARE(reading.pictureStartS, 0.0);
    QVERIFY2(std::abs(reading.pictureSeconds - (endS - beginS)) <= frameS,
        qPrintable(QString::number(reading.pictureSeconds)));

    QCOMPARE(reading.soundCodec, soundCodec);
    // AAC can miss the length by up to one frame of 1024 samples, about 21 ms. PCM has no frames
    // to fill, so its count must be exact: 1.5 s make 72000 samples.
    if (soundCodec == "aac")
        QVERIFY2(std::abs(reading.soundSeconds - (endS - beginS)) <= aacFrameS,
            qPrintable(QString::number(reading.soundSeconds)));
    else if (!soundCodec.isEmpty())
        QCOMPARE(reading.soundSamples, std::llround((endS - beginS) * clipfixture::SampleRate));
    if (!soundCodec.isEmpty()) {
        // The first beep that starts within the clip (after the one that may
        // sound at its begin) is where it was in the recording.
        const double beepS
            = clipreading::loudFrom(clipreading::read(source(sourceName)), beginS + clipfixture::BeepS) - beginS;
        // Both searches skip the first 0.1 s, where a beep cut by the begin may still sound. For a
        // begin of 1.0 s the source is searched from 1.1 s and has its beep at 2.0 s, so the
        // clip's must be at 1.0 s. A clip without a beep gives -1 and fails.
        const double clipBeepS = clipreading::loudFrom(reading, clipfixture::BeepS);
        QVERIFY2(std::abs(clipBeepS - beepS) <= soundToleranceS,
            qPrintable(QStringLiteral("%1 s, not %2 s").arg(clipBeepS).arg(beepS)));
    }
}

// The first row begins on a key picture, so no picture needs encoding. The others begin a second
// before it and need both ways in one clip.
void TestClipExport::copiesWholeGroupsAsStored_data()
{
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<double>("beginS");
    QTest::newRow("H.264 from a key picture") << "h264.mp4" << clipreading::keyPictureTimes(source("h264.mp4")).at(1);
    QTest::newRow("H.264 from between key pictures") << "h264.mp4" << 1.0;
    QTest::newRow("HEVC from between key pictures") << "hevc.mp4" << 1.0;
}

void TestClipExport::copiesWholeGroupsAsStored()
{
    QFETCH(QString, sourceName);
    QFETCH(double, beginS);
    constexpr double endS = 3.5;
    const QString clip = target("mp4");
    QFile::remove(clip);
    QVERIFY(exportClip(source(sourceName), clip, beginS, endS, ClipContainer::Mp4).succeeded);

    // The pictures before the second key picture are encoded anew, the rest copied.
    const double secondKeyS = clipreading::keyPictureTimes(source(sourceName)).at(1);
    // The pictures' numbers rise by one, so their difference is a count: from 1.0 s to a key
    // picture at 2.0 s there are 30. A begin at the key picture gives 0.
    const int encoded = clipreading::numberShownAt(source(sourceName), secondKeyS)
        - clipreading::numberShownAt(source(sourceName), beginS);
    const std::vector<QByteArray> copied = clipreading::picturePackets(source(sourceName), secondKeyS, endS);
    // The clip is shorter than endS, so this range reaches past its last packet.
    const std::vector<QByteArray> written = clipreading::picturePackets(clip, 0.0, endS);
    // Besides the count, this makes sure that written is at least as long as copied, which the
    // step back from its end below relies on.
    QCOMPARE(int(written.size()), encoded + int(copied.size()));
    // Compares the packets byte for byte: pictures that were encoded again would differ even if
    // they looked the same.
    QVERIFY(std::equal(copied.begin(), copied.end(), written.end() - std::ptrdiff_t(copied.size())));
}

void TestClipExport::cancelLeavesNoFile_data()
{
    QTest::addColumn<bool>("byDestroying");
    QTest::newRow("cancel()") << false;
    QTest::newRow("destroying the job") << true;
}

void TestClipExport::cancelLeavesNoFile()
{
    QFETCH(bool, byDestroying);
    // A GIF of a larger picture takes long enough to be caught while it writes.
    const QString longer = source("longer.mp4");
    // The first row writes the recording and the second finds it there.
    if (!QFile::exists(longer))
        QVERIFY(clipfixture::write(longer, { OutputVideo_MP4, RP_H264, AudioCodec_AAC, QSize(640, 360), 8 }));
    const QString clip = target("gif");
    QFile::remove(clip);

    // Atomic because the callback may come from another thread while this one polls. It is
    // declared before the job, so it outlives it.
    std::atomic<int> completions { 0 };
    auto job = std::make_unique<ClipExportJob>(
        longer, clip, 0.0, 8.0, ClipContainer::Gif, [&completions](bool) { ++completions; });
    job->start();
    // Waits until the first bytes are on disk, so that there is a file to clean up. A completion
    // ends the wait too, and the next check then fails, because the cancel would have come too
    // late.
    QTRY_VERIFY_WITH_TIMEOUT(job->fileSize() > 0 || completions > 0, exportTimeoutMs);
    QCOMPARE(completions.load(), 0);
    if (byDestroying)
        job.reset();
    else
        job->cancel();
    // Checked at once, without waiting: the file has to be gone by the time cancel() or the
    // destructor returns.
    QVERIFY(!QFile::exists(clip));
    QCOMPARE(completions.load(), 0);
}

void TestClipExport::refusesWhatItCannotCut_data()
{
    QTest::addColumn<QString>("sourcePath");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<ClipContainer>("container");
    QTest::addColumn<double>("beginS");
    QTest::addColumn<double>("endS");

    QFile text(source("notes.mp4"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    // Closed here so that the bytes are on disk before the test opens the file by its path.
    text.close();
    // A recording cut off at a third, as a crash leaves it: its fragments up to there play.
    QFile whole(source("h264.mp4"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cutOff(source("cutoff.mp4"));
    QVERIFY(cutOff.open(QIODevice::WriteOnly));
    cutOff.write(whole.read(whole.size() / 3));
    cutOff.close();

    const QString h264 = source("h264.mp4");
    QTest::newRow("missing file") << source("missing.mp4") << target("mp4") << ClipContainer::Mp4 << 1.0 << 2.0;
    QTest::newRow("not a movie") << source("notes.mp4") << target("mp4") << ClipContainer::Mp4 << 1.0 << 2.0;
    QTest::newRow("empty range") << h264 << target("mp4") << ClipContainer::Mp4 << 2.0 << 2.0;
    QTest::newRow("reversed range") << h264 << target("mp4") << ClipContainer::Mp4 << 3.0 << 1.0;
    // The recording is 4 s long, so this range has no picture at all, though its begin and end are
    // in order.
    QTest::newRow("range after the end") << h264 << target("mp4") << ClipContainer::Mp4 << 10.0 << 12.0;
    QTest::newRow("GIF after the end") << h264 << target("gif") << ClipContainer::Gif << 10.0 << 12.0;
    QTest::newRow("after where a cut-off recording ends")
        << source("cutoff.mp4") << target("mp4") << ClipContainer::Mp4 << 3.0 << 3.5;
    QTest::newRow("target in a missing folder")
        << h264 << m_dir.filePath("missing/clip.mp4") << ClipContainer::Mp4 << 1.0 << 2.0;
}

void TestClipExport::refusesWhatItCannotCut()
{
    QFETCH(QString, sourcePath);
    QFETCH(QString, clip);
    QFETCH(ClipContainer, container);
    QFETCH(double, beginS);
    QFETCH(double, endS);
    // Removes a clip left by an earlier test, so a file found at the end can only come from this
    // export.
    QFile::remove(clip);

    const Outcome outcome = exportClip(sourcePath, clip, beginS, endS, container);
    // A refusal is reported through the callback as well, exactly once, so a caller that waits for
    // it does not hang.
    QCOMPARE(outcome.completions, 1);
    QVERIFY(!outcome.succeeded);
    QVERIFY(!QFile::exists(clip));
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestClipExport)
#include "tst_clipexport.moc"
