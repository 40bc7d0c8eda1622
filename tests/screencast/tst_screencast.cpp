/*
 * Holds the engine's calls against what Qt, the file system and the linked FFmpeg report, so most
 * expected values are worked out on the machine that runs the tests. Tests that need an open
 * engine hold an OpenEngine, which closes it again on leaving scope; the last one opens and closes
 * it by hand. The others call a closed engine, either because the call needs no open one or to see
 * it refused. Qt Test runs the slots in the order they are declared, and the first relies on that:
 * it must see the process before any test has opened the engine.
 */
#include "engine/ScreenCast.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <map>
#include <vector>

namespace {

// Which encoder each codec number stands for, and the codecs each container can take.
const std::map<int, const char*> videoEncoders = {
    { RP_H264, "libx264" },
    { RP_HEVC, "libx265" },
    { RP_ProRes422, "prores_aw" },
    { RP_ProRes4444, "prores_aw" },
    { RP_GIFCodec, "gif" },
};
const std::map<int, const char*> audioEncoders = {
    { AudioCodec_AAC, "aac" },
    { AudioCodec_PCM16, "pcm_s16le" },
    { AudioCodec_PCM24, "pcm_s24le" },
};

// Reads one 0-terminated list; fails the test when no 0 comes within a sane length.
bool readList(const int*& cursor, std::vector<int>& list)
{
    // The ending 0 counts as a read too, so a list may hold at most 31 codecs.
    for (int read = 0; read < 32; ++read) {
        // The cursor is the caller's own and moves past the 0, so a second call reads the list
        // that follows.
        const int codec = *cursor++;
        if (codec == 0)
            return true;
        list.push_back(codec);
    }
    return false;
}

// Keeps the order of the candidates, so comparing with the result checks a list's order as well as
// its content. Each candidate needs an entry in encoders, because at() throws for a missing key.
std::vector<int> available(const std::map<int, const char*>& encoders, const std::vector<int>& candidates)
{
    std::vector<int> found;
    for (int codec : candidates) {
        if (avcodec_find_encoder_by_name(encoders.at(codec)))
            found.push_back(codec);
    }
    return found;
}

// The engine open for one test.
struct OpenEngine {
    // A failed QCOMPARE returns from this constructor only: the test is marked as failed, but its
    // body still runs.
    OpenEngine() { QCOMPARE(scInitialize(nullptr), 0); }
    ~OpenEngine() { scUninitialize(); }
};

int threadCount()
{
    // Linux keeps one directory here for each thread of the process.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Objects of the engine that live on in the program's event loop.
QStringList engineObjectsInTheProgram()
{
    QStringList names;
    // Looks at direct children of the application object only; an object with another parent is
    // not seen.
    for (const QObject* child : QCoreApplication::instance()->children()) {
        const QString name = QString::fromLatin1(child->metaObject()->className());
        if (name.startsWith(QLatin1String("screencast::")))
            names << name;
    }
    return names;
}

} // namespace

class TestScreencast : public QObject {
    Q_OBJECT

private slots:
    // First: nothing of the engine may run in a program that has not opened it.
    void theEngineRunsOnlyWhileOpen()
    {
        // Runs the event loop for a while, so that anything started at program load would show up
        // before the threads are counted.
        QTest::qWait(300);
        QCOMPARE(engineObjectsInTheProgram(), QStringList());
        const int threadsClosed = threadCount();
        {
            OpenEngine engine;
            QCOMPARE(GetDisplayCount(), QGuiApplication::screens().size());
            // The result is not compared, since the number of devices depends on the machine; the
            // call is there to put the audio side to use before closing.
            GetAudioRenderDeviceCount();
        }
        QTest::qWait(300);
        QCOMPARE(engineObjectsInTheProgram(), QStringList());
        // Tries again until the count matches or the time runs out, as a thread may take a moment
        // to disappear from the list.
        QTRY_COMPARE(threadCount(), threadsClosed);
    }

    void callsWithoutAnOpenEngineFailAndANewEngineStartsClean()
    {
        const CRect rect { 1, 2, 30, 40 };
        QCOMPARE(GetSelectedDisplayWidth(), 0);
        // Without a selected display there is nothing to shift by, and the rectangle comes back as
        // it went in.
        QCOMPARE(ConvertCurrentDisplayRectToScreen(rect), rect);
        QVERIFY(!scVideoRecord(nullptr, OutputVideo_MP4, QDir::temp().filePath(QStringLiteral("never.mp4")), VideoOpt(),
            AudioOpt(), MouseOpt(), false, WindowListOption_None));
        QVERIFY(!scAudioRecord(nullptr, true, false, QString()));
        QVERIFY(!scFindWindow(WindowFind_Recordable));
        QVERIFY(!scShowScreenCropBox(nullptr, rect, false, 0, 0));
        SetVirtualAudioDriverName(QStringLiteral("ignored"));
        QCOMPARE(GetVirtualAudioDriverName(), QString());
        // What needs no open engine still answers.
        QVERIFY(GetAVFormatCodecs(OutputVideo_MP4));

        {
            OpenEngine engine;
            SetVirtualAudioDriverName(QStringLiteral("kept while open"));
            QCOMPARE(GetVirtualAudioDriverName(), QStringLiteral("kept while open"));
        }
        // The first engine was closed at the end of the block above. The name set there must be
        // gone, which shows that it belongs to one opening of the engine and not to the process.
        OpenEngine reopened;
        QCOMPARE(GetVirtualAudioDriverName(), QString());
    }

    void codecListsHoldExactlyTheEncodersThisFfmpegHas_data()
    {
        QTest::addColumn<int>("fileType");
        QTest::addColumn<std::vector<int>>("videoCandidates");
        QTest::addColumn<std::vector<int>>("audioCandidates");

        QTest::newRow("mp4") << int(OutputVideo_MP4) << std::vector<int> { RP_H264, RP_HEVC }
                             << std::vector<int> { AudioCodec_AAC };
        QTest::newRow("mov") << int(OutputVideo_MOV)
                             << std::vector<int> { RP_H264, RP_HEVC, RP_ProRes422, RP_ProRes4444 }
                             << std::vector<int> { AudioCodec_AAC, AudioCodec_PCM16, AudioCodec_PCM24 };
        QTest::newRow("m4v") << int(OutputVideo_M4V) << std::vector<int> { RP_H264 }
                             << std::vector<int> { AudioCodec_AAC };
        // GIF takes no sound, yet its audio list must still be there as a lone 0.
        QTest::newRow("gif") << int(OutputVideo_GIF) << std::vector<int> { RP_GIFCodec } << std::vector<int> {};
    }

    void codecListsHoldExactlyTheEncodersThisFfmpegHas()
    {
        QFETCH(int, fileType);
        QFETCH(std::vector<int>, videoCandidates);
        QFETCH(std::vector<int>, audioCandidates);

        // Both lists lie in one array, video first. If FFmpeg has libx264 and aac but not libx265,
        // the mp4 row expects RP_H264, 0, AudioCodec_AAC, 0.
        const int* cursor = GetAVFormatCodecs(fileType);
        QVERIFY(cursor);
        std::vector<int> video;
        std::vector<int> audio;
        QVERIFY2(readList(cursor, video), "the video list has no ending 0");
        QVERIFY2(readList(cursor, audio), "the audio list has no ending 0");
        QCOMPARE(video, available(videoEncoders, videoCandidates));
        QCOMPARE(audio, available(audioEncoders, audioCandidates));
        // Compares the two addresses, not the contents: asking again must give the same array.
        QCOMPARE(GetAVFormatCodecs(fileType), GetAVFormatCodecs(fileType));
    }

    void codecListsOfUnknownTypesAreNull()
    {
        QVERIFY(!GetAVFormatCodecs(-1));
        QVERIFY(!GetAVFormatCodecs(4));
        QVERIFY(!GetAVFormatCodecs(12));
    }

    void freeSpace()
    {
        QVERIFY(GetFileSystemFreeSize(QStringLiteral("/tmp")) > 0);
        // Failure is -1, which no real size can be.
        QCOMPARE(GetFileSystemFreeSize(QStringLiteral("/no/such/folder/here")), qint64(-1));
        QCOMPARE(GetFileSystemFreeSize(QString()), qint64(-1));
    }

    void fileSize()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString written = dir.filePath(QStringLiteral("clip.mp4"));
        QFile file(written);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(12345, 'x')), qint64(12345));
        // The file is still open and QFile buffers what is written, so without the flush the size
        // on disk could be short of 12345.
        file.flush();
        QCOMPARE(GetFileSize(written), qint64(12345));
        file.close();

        const QString empty = dir.filePath(QStringLiteral("empty"));
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement.
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        QCOMPARE(GetFileSize(empty), qint64(0));

        QCOMPARE(GetFileSize(dir.filePath(QStringLiteral("missing.mp4"))), qint64(-1));
        // A folder exists but is not a file, so it counts as a failure like a missing path.
        QCOMPARE(GetFileSize(dir.path()), qint64(-1));
        QCOMPARE(GetFileSize(QString()), qint64(-1));
    }

    void displaysComeFromTheScreens()
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        QVERIFY(!screens.isEmpty());
        QCOMPARE(GetDisplayCount(), screens.size());
        for (int index = 0; index < screens.size(); ++index) {
            const std::optional<DisplayInfo> info = GetDisplayInfo(index);
            QVERIFY(info);
            const QScreen* screen = screens.at(index);
            const QRect geometry = screen->geometry();
            const qreal ratio = screen->devicePixelRatio();
            QCOMPARE(info->name, screen->name());
            QCOMPARE(info->scaleFactor, double(ratio));
            // The corner is compared in Qt's own coordinates and only the size is multiplied by
            // the ratio. A screen at x 1920 that is 1280 wide with ratio 1.5 has left 1920 and
            // right 1920 + 1920 = 3840.
            QCOMPARE(info->bounds.left, double(geometry.x()));
            QCOMPARE(info->bounds.top, double(geometry.y()));
            // Right and bottom are exclusive, in physical pixels.
            QCOMPARE(info->bounds.right - info->bounds.left, double(qRound(geometry.width() * ratio)));
            QCOMPARE(info->bounds.bottom - info->bounds.top, double(qRound(geometry.height() * ratio)));
        }
        QVERIFY(!GetDisplayInfo(-1));
        QVERIFY(!GetDisplayInfo(screens.size()));
    }

    void selectedDisplayGivesSizeAndConversions()
    {
        OpenEngine engine;
        const std::optional<DisplayInfo> first = GetDisplayInfo(0);
        QVERIFY(first);
        UseDisplay(0);
        UseDisplay(GetDisplayCount()); // no such display: the choice stays
        QCOMPARE(GetSelectedDisplayWidth(), int(first->bounds.right - first->bounds.left));
        QCOMPARE(GetSelectedDisplayHeight(), int(first->bounds.bottom - first->bounds.top));

        // The halves would show any rounding in the conversion. On a display whose left is 1920,
        // 10.5 becomes 1930.5 and 110.5 becomes 2030.5, still 100 wide.
        const CRect inDisplay { 10.5, 20.0, 110.5, 95.0 };
        const CRect onScreen = ConvertCurrentDisplayRectToScreen(inDisplay);
        QCOMPARE(onScreen.left, inDisplay.left + first->bounds.left);
        QCOMPARE(onScreen.top, inDisplay.top + first->bounds.top);
        QCOMPARE(onScreen.right - onScreen.left, inDisplay.right - inDisplay.left);
        QCOMPARE(ConvertCurrentScreenRectToDisplay(onScreen), inDisplay);
        QCOMPARE(ConvertDisplayRectToScreen(0, inDisplay), onScreen);
        // An index with no display behind it leaves the rectangle unchanged.
        QCOMPARE(ConvertDisplayRectToScreen(GetDisplayCount(), inDisplay), inDisplay);
    }

    void initialiseOnceUntilUninitialised()
    {
        QCOMPARE(scInitialize(nullptr), 0);
        // The refused second call adds nothing to undo: one scUninitialize is enough for the next
        // scInitialize to succeed.
        QVERIFY(scInitialize(nullptr) != 0);
        scUninitialize();
        QCOMPARE(scInitialize(nullptr), 0);
        scUninitialize();
    }
};

QTEST_MAIN(TestScreencast)
#include "tst_screencast.moc"
