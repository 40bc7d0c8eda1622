/*
 * Drives SelectSavePath through whole saves on real files and checks both the signal it ends with
 * and what is left on disk. A save ends in completed, in sigPathFailed when another folder could
 * help, in sigSaveFailed when none could, or silently after a cancel. Sources beside the output
 * folder take the rename path, and sources on a second file system take the copy path; those tests
 * skip when there is none. Free space and media details come from the fake engine and the time
 * from a fixed clock, so names and texts can be compared exactly. An Outcome has to be attached to
 * the worker before the save starts.
 */
#include "FakeEngine.h"
#include "RySettings.h"
#include "SettingsKeys.h"
#include "foundation/Clock.h"
#include "library/SelectSavePath.h"
#include "recorder/RecordParameter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// kStamp is this moment as it appears in file names, two-digit year first, so the two have to
// change together.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString kStamp = QStringLiteral("24-03-05_14-07-09");
const qint64 kMiB = 1024 * 1024;
const qint64 kGiB = 1024 * kMiB;
// One TiB, more than the largest source used here (64 GiB), so the space check passes unless a
// test sets a smaller value.
const qint64 kPlentyFreeBytes = 1024 * kGiB;

// i * 31 alone repeats every 256 bytes, which would make all 4096-byte blocks equal. The second
// term shifts each block by one: byte 0 is 0 and byte 4096 is 1. A block copied twice or left out
// therefore shows in a comparison.
QByteArray pattern(qint64 bytes)
{
    QByteArray data(int(bytes), Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 + i / 4096);
    return data;
}

// Small files carry real bytes; large ones are sparse so that their size costs no disk.
void makeFile(const QString& path, qint64 bytes)
{
    // Creates the parent folders too, since sources are placed in a "tmp" folder that init() does
    // not make.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Up to 4 MiB the content can be checked against pattern(); a sparse file reads back as zeros,
    // so larger ones are good for size checks.
    if (bytes <= 4 * kMiB)
        QCOMPARE(file.write(pattern(bytes)), bytes);
    else
        QVERIFY(file.resize(bytes));
}

// A file that cannot be opened reads as empty, so comparing with a non-empty pattern also proves
// that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives 0 when the path cannot be examined. Two paths with the same device number can be renamed
// into each other; across devices a rename fails and a copy is needed.
dev_t deviceOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(0);
}

// The signals of one worker, collected; direct connections, read only after the save ended.
struct Outcome {
    explicit Outcome(SelectSavePath& worker)
        : completed(&worker, &SelectSavePath::completed)
        , pathFailed(&worker, &SelectSavePath::sigPathFailed)
        , saveFailed(&worker, &SelectSavePath::sigSaveFailed)
    {
    }
    // Counts all three endings, so a test can demand exactly one signal, or none after a cancel.
    int signalCount() const { return completed.count() + pathFailed.count() + saveFailed.count(); }
    // The target path of the first completed save, or an empty string when none completed.
    QString placed() const { return completed.isEmpty() ? QString() : completed.first().at(0).toString(); }

    QSignalSpy completed;
    QSignalSpy pathFailed;
    QSignalSpy saveFailed;
};

// Makes writes past limitBytes fail (EFBIG, a short write where a chunk crosses it) for as long
// as it lives: a disk that fills up in the middle of a copy.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limitBytes)
    {
        // By default SIGXFSZ ends the process. Once it is ignored, the write beyond the limit
        // fails with an error the worker can handle.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Lowers the soft limit alone. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        const rlimit limited { limitBytes, m_old.rlim_max };
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // The limit is lifted before the old handler returns, so the process is at no point limited
    // with the deadly default action in force.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the limit and the handler a second time, possibly while another object
    // still relies on them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Lets the test confirm that the limit took hold; otherwise the copy would succeed and the
    // failure would point to the wrong place.
    bool isActive() const { return m_active; }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};
} // namespace

class TstSelectSavePath : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void placesAndDescribesRecording_data();
    void placesAndDescribesRecording();
    void movesOnOneFileSystemCopiesAcross_data();
    void movesOnOneFileSystemCopiesAcross();
    void neverOverwritesInTheSameSecond_data();
    void neverOverwritesInTheSameSecond();
    void refusesFolderThatCannotBeWritten();
    void refusesWhenSpaceIsShort_data();
    void refusesWhenSpaceIsShort();
    void failedWriteLeavesNoPartialFile();
    void unreadableRecordingFailsTheSave();
    void cancelDuringCopyLeavesNothing();
    void storesFolderOnlyAfterSuccess();

private:
    // A second file system for the copy path (tmpfs), or empty when there is none.
    std::unique_ptr<QTemporaryDir> otherFileSystemDir();
    void setRecordingKind(bool camera, bool screen, bool window, RP_Format format);

    // Replaced in init() and dropped in cleanup(), which deletes the settings, sources and saved
    // files of a test with it.
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_outputFolder;
    // A value in the settings, different from m_outputFolder and not created on disk, so that a
    // test can tell whether a save replaced it.
    QString m_storedFolder;
};

void TstSelectSavePath::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    // The store is moved into the work folder before anything is written to it or the recording
    // parameters are created anew.
    RySettings::setStorePath(m_work->filePath(QStringLiteral("settings.ini")));
    m_outputFolder = m_work->filePath(QStringLiteral("out"));
    m_storedFolder = m_work->filePath(QStringLiteral("stored"));
    QVERIFY(QDir().mkpath(m_outputFolder));
    RySettings::setApplicationParam(SettingsKeys::kVideoFolder, m_storedFolder);
    // The reset comes before the free size is set, which must hold for the test that follows.
    FakeEngine::instance().reset();
    FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), kPlentyFreeBytes);
    RecordParameter::release();
    // The plain case, a screen recording as MP4; placesAndDescribesRecording() sets its own kind
    // per row.
    setRecordingKind(false, true, false, RP_MP4);
    Clock::setFixedNow(kNow);
}

void TstSelectSavePath::cleanup()
{
    Clock::setFixedNow(std::nullopt);
    RecordParameter::release();
    m_work.reset();
}

std::unique_ptr<QTemporaryDir> TstSelectSavePath::otherFileSystemDir()
{
    auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tst_selectsavepath-XXXXXX"));
    // The folder must exist and be on another device than the output folder. Where /dev/shm is
    // missing or on the same device the result is null and the calling test skips.
    if (!dir->isValid() || deviceOf(dir->path()) == deviceOf(m_outputFolder))
        return nullptr;
    return dir;
}

// With camera, screen and window all false the recording counts as audio. The camera flag wins
// over the screen flag, as the webcam row below shows with both set.
void TstSelectSavePath::setRecordingKind(bool camera, bool screen, bool window, RP_Format format)
{
    RecordParameter* recording = RecordParameter::instance();
    recording->setOnlyRecordCamera(camera);
    recording->setVideoEnable(screen);
    recording->setWindowRecord(window);
    recording->setUsedVideoFmt(format);
}

void TstSelectSavePath::placesAndDescribesRecording_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("screen");
    QTest::addColumn<bool>("window");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("source");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("storedAudioDuration");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("size");

    // The file's picture is 640*480 and lasts 65.9 s; a GIF's is 320*180 for 3.5 s; the recorded
    // rectangle is 1280*720.
    QTest::newRow("screen") << false << true << false << int(RP_MP4) << ".rec.mp4" << qint64(1536) << ""
                            << "Video_" + kStamp + ".mp4" << 1 << "640*480"
                            << "00:01:05"
                            << "1.50KB";
    // Exactly 1 MiB still counts in KB: 1048576 / 1024 = 1024.00. One byte more, in the next row,
    // moves on to MB. The 65.9 seconds are cut, not rounded, to 00:01:05.
    QTest::newRow("window, exactly 1 MiB") << false << false << true << int(RP_MOV) << ".rec.mov" << kMiB << ""
                                           << "Video_" + kStamp + ".mov" << 1 << "640*480"
                                           << "00:01:05"
                                           << "1024.00KB";
    // The chosen format decides the suffix here, so an .mp4 source is placed as .m4v.
    QTest::newRow("M4V from an mp4 file, 1 MiB + 1")
        << false << true << false << int(RP_M4V) << ".rec.mp4" << kMiB + 1 << ""
        << "Video_" + kStamp + ".m4v" << 1 << "640*480"
        << "00:01:05"
        << "1.00MB";
    // For a webcam the source's suffix stays: .mov, although the format is set to MP4.
    QTest::newRow("webcam, the file's picture")
        << true << true << false << int(RP_MP4) << ".CaptureCamera.mov" << qint64(2048) << ""
        << "Camera_" + kStamp + ".mov" << 1 << "640*480"
        << "00:01:05"
        << "2.00KB";
    // The resolution is that of the rectangle set in the test, 1280*720, not the 320*180 of the
    // file. The length does come from the file, with 3.5 seconds cut to 3.
    QTest::newRow("GIF, the recorded rectangle")
        << false << true << false << int(RP_GIF) << ".rec.gif" << qint64(1024) << ""
        << "Video_" + kStamp + ".gif" << 1 << "1280*720"
        << "00:00:03"
        << "1.00KB";
    // Audio has type 2 and no resolution, and keeps the source's .m4a whatever the video format.
    // The length is the one stored in the settings, not the file's 65.9 seconds.
    QTest::newRow("audio, stored length")
        << false << false << false << int(RP_MP4) << ".rec.m4a" << qint64(512) << "00:02:03"
        << "Audio_" + kStamp + ".m4a" << 2 << ""
        << "00:02:03"
        << "0.50KB";
    // A stored length of zero counts as unknown, and the media file's own 65.9 seconds are used
    // instead.
    QTest::newRow("audio, length unknown")
        << false << false << false << int(RP_MP4) << ".rec.m4a" << qint64(512) << "00:00:00"
        << "Audio_" + kStamp + ".m4a" << 2 << ""
        << "00:01:05"
        << "0.50KB";
    // The same border one unit up: exactly 1 GiB reads 1024.00MB, and the 1.5 GiB of the next row
    // reads in GB.
    QTest::newRow("exactly 1 GiB") << false << true << false << int(RP_MP4) << ".rec.mp4" << kGiB << ""
                                   << "Video_" + kStamp + ".mp4" << 1 << "640*480"
                                   << "00:01:05"
                                   << "1024.00MB";
    QTest::newRow("1.5 GiB") << false << true << false << int(RP_MP4) << ".rec.mp4" << kGiB + kGiB / 2 << ""
                             << "Video_" + kStamp + ".mp4" << 1 << "640*480"
                             << "00:01:05"
                             << "1.50GB";
}

// Same file system: the recording is renamed into the folder under its kind's name, and the
// entry describes it.
void TstSelectSavePath::placesAndDescribesRecording()
{
    QFETCH(bool, camera);
    QFETCH(bool, screen);
    QFETCH(bool, window);
    QFETCH(int, format);
    QFETCH(QString, source);
    QFETCH(qint64, bytes);
    QFETCH(QString, storedAudioDuration);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, resolution);
    QFETCH(QString, duration);
    QFETCH(QString, size);

    setRecordingKind(camera, screen, window, RP_Format(format));
    RecordParameter::instance()->setVideoRect(QRect(100, 50, 1280, 720));
    RySettings::setApplicationParam(SettingsKeys::kAudioDuration, storedAudioDuration);
    // Both answers are set for each row, with different sizes and lengths, so reading the wrong
    // one shows up in the entry.
    FakeEngine::instance().setResult(
        QStringLiteral("GetMediaFileInfo"), QVariant::fromValue(MediaFileInfo { 65.9, true, 640, 480 }));
    FakeEngine::instance().setResult(
        QStringLiteral("GetGIFFileInfo"), QVariant::fromValue(GifFileInfo { 3.5, 320, 180 }));
    const QString in = m_work->filePath(QStringLiteral("tmp/") + source);
    makeFile(in, bytes);

    SelectSavePath worker;
    Outcome outcome(worker);
    worker.saveWork(in, m_outputFolder);

    QCOMPARE(outcome.signalCount(), 1);
    QCOMPARE(outcome.completed.count(), 1);
    const QList<QVariant> entry = outcome.completed.first();
    const QString target = m_outputFolder + QLatin1Char('/') + name;
    QCOMPARE(entry.at(0).toString(), target);
    QCOMPARE(entry.at(1).toInt(), type);
    QCOMPARE(entry.at(2).toString(), resolution);
    QCOMPARE(entry.at(3).toString(), duration);
    QCOMPARE(entry.at(4).toString(), size);
    QCOMPARE(QFileInfo(target).size(), bytes);
    QVERIFY(!QFileInfo::exists(in));
}

void TstSelectSavePath::movesOnOneFileSystemCopiesAcross_data()
{
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::newRow("one file system: move") << false;
    QTest::newRow("two file systems: copy") << true;
}

// A move is a rename that leaves no source and no copy progress; a copy streams every byte,
// reports full progress and leaves the source for the preview's clean-up.
void TstSelectSavePath::movesOnOneFileSystemCopiesAcross()
{
    QFETCH(bool, acrossFileSystems);
    // Declared outside the if so that the second folder lives until the checks are done; its
    // destructor deletes the source.
    std::unique_ptr<QTemporaryDir> other;
    QString in = m_work->filePath(QStringLiteral("tmp/.rec.mp4"));
    if (acrossFileSystems) {
        other = otherFileSystemDir();
        if (!other)
            QSKIP("no second file system for the copy");
        in = other->filePath(QStringLiteral(".rec.mp4"));
    }
    // Not a whole number of copy chunks, so that the last short chunk counts too.
    const qint64 bytes = 300 * 1024 + 123;
    makeFile(in, bytes);

    SelectSavePath worker;
    Outcome outcome(worker);
    worker.saveWork(in, m_outputFolder);

    QCOMPARE(outcome.completed.count(), 1);
    QCOMPARE(readFile(outcome.placed()), pattern(bytes));
    QCOMPARE(QFileInfo::exists(in), acrossFileSystems);
    QCOMPARE(worker.getUpdateProgress(), acrossFileSystems ? 1.0 : 0.0);
}

void TstSelectSavePath::neverOverwritesInTheSameSecond_data()
{
    // Shares the rows, because a free name has to be found by the rename and by the copy alike.
    movesOnOneFileSystemCopiesAcross_data();
}

// A file already named for this second stays untouched; later saves in the same second take
// the next free counters.
void TstSelectSavePath::neverOverwritesInTheSameSecond()
{
    QFETCH(bool, acrossFileSystems);
    std::unique_ptr<QTemporaryDir> other;
    QString sourceFolder = m_work->filePath(QStringLiteral("tmp"));
    if (acrossFileSystems) {
        other = otherFileSystemDir();
        if (!other)
            QSKIP("no second file system for the copy");
        sourceFolder = other->path();
    }
    const QString taken = m_outputFolder + QStringLiteral("/Video_") + kStamp + QStringLiteral(".mp4");
    QFile older(taken);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older recording");
    older.close();

    SelectSavePath worker;
    Outcome outcome(worker);
    // The clock stands still, so both saves want the name already taken and get "(1)" and "(2)".
    // Their sizes, 1000 and 2000 bytes, tell the results apart.
    for (int recording = 1; recording <= 2; ++recording) {
        const QString in = sourceFolder + QStringLiteral("/.rec%1.mp4").arg(recording);
        makeFile(in, 1000 * recording);
        worker.saveWork(in, m_outputFolder);
    }

    QCOMPARE(readFile(taken), QByteArray("older recording"));
    QCOMPARE(outcome.completed.count(), 2);
    for (int recording = 1; recording <= 2; ++recording) {
        const QString expected = QStringLiteral("%1/Video_%2(%3).mp4").arg(m_outputFolder, kStamp).arg(recording);
        QCOMPARE(outcome.completed.at(recording - 1).at(0).toString(), expected);
        QCOMPARE(readFile(expected), pattern(1000 * recording));
    }
}

// A folder under a regular file can be neither made nor written (also for root).
void TstSelectSavePath::refusesFolderThatCannotBeWritten()
{
    const QString blocker = m_work->filePath(QStringLiteral("plainfile"));
    makeFile(blocker, 1);
    // The parent is a regular file, so creating this folder fails whatever rights the user has.
    const QString folder = blocker + QStringLiteral("/Recordings");
    const QString in = m_work->filePath(QStringLiteral("tmp/.rec.mp4"));
    makeFile(in, 2000);

    SelectSavePath worker;
    Outcome outcome(worker);
    worker.saveWork(in, folder);

    QCOMPARE(outcome.signalCount(), 1);
    QCOMPARE(outcome.pathFailed.count(), 1);
    QCOMPARE(outcome.pathFailed.first().at(0).toString(),
        QStringLiteral("\"%1\" is not writable, please select another one.").arg(folder));
    // A refused folder must leave the recording whole, so that it can be saved elsewhere.
    QCOMPARE(readFile(in), pattern(2000));
}

void TstSelectSavePath::refusesWhenSpaceIsShort_data()
{
    QTest::addColumn<qint64>("spareBytes");
    QTest::addColumn<bool>("saved");
    // The margin is 5120 bytes on top of the recording. For 10000 bytes, 15119 free are refused
    // and 15120 are enough.
    QTest::newRow("one byte short of the margin") << qint64(5119) << false;
    QTest::newRow("exactly the margin") << qint64(5120) << true;
}

void TstSelectSavePath::refusesWhenSpaceIsShort()
{
    QFETCH(qint64, spareBytes);
    QFETCH(bool, saved);
    const qint64 bytes = 10000;
    FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), bytes + spareBytes);
    const QString in = m_work->filePath(QStringLiteral("tmp/.rec.mp4"));
    makeFile(in, bytes);

    SelectSavePath worker;
    Outcome outcome(worker);
    worker.saveWork(in, m_outputFolder);

    QCOMPARE(outcome.signalCount(), 1);
    QCOMPARE(outcome.completed.count(), saved ? 1 : 0);
    if (!saved) {
        QCOMPARE(outcome.pathFailed.first().at(0).toString(),
            QStringLiteral(
                "No enough free space to save the video. You can choose another path, or clear the disk space."));
        QCOMPARE(readFile(in), pattern(bytes));
        QVERIFY(QDir(m_outputFolder).isEmpty());
    }
}

// The disk fills up in the middle of a copy: the partial target goes, the recording stays, and
// the user is asked for another folder.
void TstSelectSavePath::failedWriteLeavesNoPartialFile()
{
    const std::unique_ptr<QTemporaryDir> other = otherFileSystemDir();
    if (!other)
        QSKIP("no second file system for the copy");
    const QString in = other->filePath(QStringLiteral(".rec.mp4"));
    const qint64 bytes = 64 * 1024;
    // Written before the limit is set, since the 65536 bytes of the source would exceed it too.
    makeFile(in, bytes);

    SelectSavePath worker;
    Outcome outcome(worker);
    {
        // Mid-chunk, so that the failing write is a short one.
        const FileSizeLimit diskFull(20000);
        QVERIFY(diskFull.isActive());
        worker.saveWork(in, m_outputFolder);
    }

    QCOMPARE(outcome.signalCount(), 1);
    QCOMPARE(outcome.pathFailed.count(), 1);
    QCOMPARE(outcome.pathFailed.first().at(0).toString(),
        QStringLiteral("File exported failed! You can choose another path, or clear the disk space."));
    QVERIFY(QDir(m_outputFolder).isEmpty());
    QCOMPARE(readFile(in), pattern(bytes));
    QCOMPARE(RySettings::applicationParam(SettingsKeys::kVideoFolder).toString(), m_storedFolder);
}

// No other folder can help a recording that is not there: the save fails outright.
void TstSelectSavePath::unreadableRecordingFailsTheSave()
{
    // The path is named but no file is made. The folder is fine, so the answer is sigSaveFailed
    // with the path in its text, not sigPathFailed.
    const QString in = m_work->filePath(QStringLiteral("tmp/.gone.mp4"));

    SelectSavePath worker;
    Outcome outcome(worker);
    worker.saveWork(in, m_outputFolder);

    QCOMPARE(outcome.signalCount(), 1);
    QCOMPARE(outcome.saveFailed.count(), 1);
    QVERIFY(outcome.saveFailed.first().at(0).toString().contains(in));
    QVERIFY(QDir(m_outputFolder).isEmpty());
}

// Cancelled from the UI thread while the copy thread streams: nothing is left and nothing is
// said. The source is far too large to be copied before the cancel lands (sparse, so it costs
// no space).
void TstSelectSavePath::cancelDuringCopyLeavesNothing()
{
    const std::unique_ptr<QTemporaryDir> other = otherFileSystemDir();
    if (!other)
        QSKIP("no second file system for the copy");
    const QString in = other->filePath(QStringLiteral(".rec.mp4"));
    const qint64 bytes = 64 * kGiB;
    makeFile(in, bytes);

    auto worker = std::make_unique<SelectSavePath>();
    Outcome outcome(*worker);
    QThread copyThread;
    // The worker now belongs to the copy thread, so the call queued below runs there while this
    // thread stays free to cancel.
    worker->moveToThread(&copyThread);
    copyThread.start();
    SelectSavePath* const copying = worker.get();
    const QString out = m_outputFolder;
    QMetaObject::invokeMethod(copying, [copying, in, out] {
        copying->saveWork(in, out);
        // Ends the thread's event loop once the save has returned; without it the wait() below
        // would not come back.
        QThread::currentThread()->quit();
    });
    // Waits until the first bytes are copied, so that the cancel hits a running copy. The second
    // condition ends the loop if the save finishes without making progress.
    while (worker->getUpdateProgress() == 0.0 && !copyThread.isFinished())
        QThread::yieldCurrentThread();
    // Called directly from this thread: the copy thread is busy inside saveWork() and would not
    // process a queued call until the copy was over.
    worker->cancel();
    // The spies and the folder may be read only after the thread has ended, since the signals are
    // recorded on that thread.
    QVERIFY(copyThread.wait());

    QCOMPARE(outcome.signalCount(), 0);
    QVERIFY(QDir(m_outputFolder).isEmpty());
    QCOMPARE(QFileInfo(in).size(), bytes);
    QCOMPARE(RySettings::applicationParam(SettingsKeys::kVideoFolder).toString(), m_storedFolder);
}

// A failed attempt keeps the stored folder; the folder of a successful one is stored, and an
// empty folder argument means that stored folder.
void TstSelectSavePath::storesFolderOnlyAfterSuccess()
{
    const QString blocker = m_work->filePath(QStringLiteral("plainfile"));
    makeFile(blocker, 1);
    const QString first = m_work->filePath(QStringLiteral("tmp/.first.mp4"));
    makeFile(first, 100);

    SelectSavePath worker;
    Outcome outcome(worker);
    worker.saveWork(first, blocker + QStringLiteral("/Recordings"));
    QCOMPARE(outcome.pathFailed.count(), 1);
    QCOMPARE(RySettings::applicationParam(SettingsKeys::kVideoFolder).toString(), m_storedFolder);

    // The same recording is saved again, which works because the refused attempt left it in place.
    worker.saveWork(first, m_outputFolder);
    QCOMPARE(outcome.completed.count(), 1);
    QCOMPARE(RySettings::applicationParam(SettingsKeys::kVideoFolder).toString(), m_outputFolder);

    // One second later the second recording gets a name of its own and needs no counter.
    Clock::setFixedNow(kNow.addSecs(1));
    const QString second = m_work->filePath(QStringLiteral("tmp/.second.mp4"));
    makeFile(second, 200);
    worker.saveWork(second, QString());
    QCOMPARE(outcome.completed.count(), 2);
    // The folder argument was empty, so landing in m_outputFolder shows that the folder stored by
    // the save before was used.
    QCOMPARE(QFileInfo(outcome.completed.at(1).at(0).toString()).path(), m_outputFolder);
    QCOMPARE(readFile(outcome.completed.at(1).at(0).toString()), pattern(200));
}

QTEST_MAIN(TstSelectSavePath)
#include "tst_selectsavepath.moc"
