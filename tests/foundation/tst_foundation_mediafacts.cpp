/*
 * Checks the duration, picture size, file size and free space that the engine functions report for
 * real files. initTestCase() makes a few samples with ffmpeg and derives the rest by copying or
 * writing bytes, and the table-driven tests then look them up by name in the temporary folder.
 * Failure has a fixed form: zeros and no video for media facts, and -1 for sizes. The samples are
 * shared by the tests, so changing one affects several rows.
 */
#include "engine/ScreenCast.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The engine's facts of real files, made here with the ffmpeg program.
class TestMediaFacts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void mediaFileInfo_data();
    void mediaFileInfo();
    void gifFileInfo_data();
    void gifFileInfo();
    void fileSize();
    void freeSpace();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    bool make(const QStringList& arguments);

    QTemporaryDir m_dir;
};

// Runs ffmpeg with the given arguments and waits up to 60 seconds. A program that does not start,
// a timeout and a non-zero exit code all give false, with the error output logged.
bool TestMediaFacts::make(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList { "-v", "error", "-y" } + arguments);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning() << ffmpeg.readAllStandardError();
        return false;
    }
    return true;
}

void TestMediaFacts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Skipping in initTestCase() skips the whole test class, since the test functions depend on
    // these samples.
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
        QSKIP("the ffmpeg program makes the sample files");
    QVERIFY(make({ "-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25", "-f", "lavfi", "-i",
        "sine=duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", path("clip.mp4") }));
    QVERIFY(make({ "-f", "lavfi", "-i", "sine=duration=2", "-c:a", "aac", path("sound.m4a") }));
    QVERIFY(make({ "-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=10", path("anim.gif") }));
    // These copies hold the same bytes under other names, so a result that depended on the
    // extension would differ from the original's.
    QFile::copy(path("anim.gif"), path("anim.GIF"));
    QFile::copy(path("anim.gif"), path("disguised.mp4"));
    // To ffmpeg's libraries, text before a colon can look like a protocol name. This name shows
    // that the path is still opened as a plain file.
    QFile::copy(path("clip.mp4"), path("odd: name?.mp4"));
    QFile playlist(path("list.m3u8"));
    QVERIFY(playlist.open(QIODevice::WriteOnly));
    // The playlist names a clip that exists and can be read. The expected duration of 0 therefore
    // means the reference was not followed, not that the target was missing.
    playlist.write(("#EXTM3U\n#EXTINF:2.0,\n" + path("clip.mp4") + "\n#EXT-X-ENDLIST\n").toUtf8());
    playlist.close();

    QFile text(path("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'a'));
    text.close();
    // Opening for writing creates the file; nothing is written, so it stays at zero bytes.
    QFile empty(path("empty.mp4"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
}

void TestMediaFacts::mediaFileInfo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("duration");
    QTest::addColumn<bool>("hasVideo");
    QTest::addColumn<QSize>("size");

    QTest::newRow("video with sound") << "clip.mp4" << 2.0 << true << QSize(320, 240);
    QTest::newRow("sound only") << "sound.m4a" << 2.0 << false << QSize();
    QTest::newRow("gif as media") << "anim.gif" << 2.0 << true << QSize(160, 120);
    QTest::newRow("colon and question mark in the name") << "odd: name?.mp4" << 2.0 << true << QSize(320, 240);
    QTest::newRow("playlist naming another file") << "list.m3u8" << 0.0 << false << QSize();
    QTest::newRow("missing") << "missing.mp4" << 0.0 << false << QSize();
    QTest::newRow("empty") << "empty.mp4" << 0.0 << false << QSize();
    QTest::newRow("not media") << "notes.txt" << 0.0 << false << QSize();
    QTest::newRow("folder") << "." << 0.0 << false << QSize();
}

void TestMediaFacts::mediaFileInfo()
{
    QFETCH(QString, file);
    QFETCH(double, duration);
    QFETCH(bool, hasVideo);
    QFETCH(QSize, size);

    const MediaFileInfo info = GetMediaFileInfo(path(file));
    // Encoded sound comes in whole frames, so a container's duration can differ slightly from the
    // requested 2.0 seconds.
    QVERIFY2(qAbs(info.duration - duration) < 0.15, qPrintable(QString::number(info.duration)));
    QCOMPARE(info.hasVideo, hasVideo);
    // Rows without video carry QSize(), which is -1 by -1, while the engine reports 0 by 0. The
    // expected value is therefore chosen by hasVideo.
    QCOMPARE(QSize(info.width, info.height), hasVideo ? size : QSize(0, 0));
}

void TestMediaFacts::gifFileInfo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QSize>("size");

    QTest::newRow("gif") << "anim.gif" << 2.0 << QSize(160, 120);
    QTest::newRow("gif by content, not by name") << "anim.GIF" << 2.0 << QSize(160, 120);
    QTest::newRow("disguised gif") << "disguised.mp4" << 2.0 << QSize(160, 120);
    // A valid media file that is not a GIF gives the same zeros as a missing one.
    QTest::newRow("mp4 is no gif") << "clip.mp4" << 0.0 << QSize(0, 0);
    QTest::newRow("missing") << "missing.gif" << 0.0 << QSize(0, 0);
    QTest::newRow("empty") << "empty.mp4" << 0.0 << QSize(0, 0);
    QTest::newRow("not media") << "notes.txt" << 0.0 << QSize(0, 0);
}

void TestMediaFacts::gifFileInfo()
{
    QFETCH(QString, file);
    QFETCH(double, duration);
    QFETCH(QSize, size);

    const GifFileInfo info = GetGIFFileInfo(path(file));
    // GIF delays are counted in hundredths of a second. At 10 frames per second, 20 frames of 0.10
    // s make exactly 2.0 s, so the tolerance is tighter than for other media.
    QVERIFY2(qAbs(info.duration - duration) < 0.01, qPrintable(QString::number(info.duration)));
    QCOMPARE(QSize(info.width, info.height), size);
}

void TestMediaFacts::fileSize()
{
    QCOMPARE(GetFileSize(path("notes.txt")), qint64(4096));
    QCOMPARE(GetFileSize(path("clip.mp4")), QFileInfo(path("clip.mp4")).size());
    // An empty file has the valid size 0. A missing file, a folder and an empty path give -1, so
    // callers can tell the cases apart.
    QCOMPARE(GetFileSize(path("empty.mp4")), qint64(0));
    QCOMPARE(GetFileSize(path("missing.mp4")), qint64(-1));
    QCOMPARE(GetFileSize(m_dir.path()), qint64(-1));
    QCOMPARE(GetFileSize(QString()), qint64(-1));
}

void TestMediaFacts::freeSpace()
{
    QVERIFY(GetFileSystemFreeSize(m_dir.path()) > 0);
    // The path must exist; the function does not fall back to the nearest existing parent folder.
    QCOMPARE(GetFileSystemFreeSize(path("no/such/folder")), qint64(-1));
    QCOMPARE(GetFileSystemFreeSize(QString()), qint64(-1));
}

QTEST_GUILESS_MAIN(TestMediaFacts)
#include "tst_foundation_mediafacts.moc"
