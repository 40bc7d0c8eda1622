/*
 * Tests the Utils helpers for folders, sizes, codecs, dialogs, window levels and processes through
 * Qt Test, row by row. FakeEngine gives scripted engine answers and records the calls made to it,
 * while RyModalAnswerer replies to dialogs, so a test can check both what Utils returns and what
 * it asked for. Settings go to a file in a temporary folder that is set up once, before the first
 * test. The state shared between rows is reset by init() before each row and by cleanup() after
 * it; a test that changes further shared state has to be matched there.
 */
#include "FakeEngine.h"
#include "RyModalAnswerer.h"
#include "RyProductInfo.h"
#include "RySettings.h"
#include "TestFiles.h"
#include "foundation/FileSystemUtils.h"
#include "foundation/Utils.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace testfiles;

namespace {

// Selects one row of each of the three switches below, which give the expected path, the settings
// key and the Utils getter. A new value needs a case in all three, and cleanup() has to clear its
// key.
enum class Folder { Video, Snapshot, Temp };

// Builds the expected path without asking Utils, so a changed default there shows up as a failing
// test. Video and Snapshot lie under Documents, Temp under the application data folder.
// folderGetters() and originalFoldersAndLogPath() delete these folders with all their contents
// before calling Utils.
QString defaultFolder(Folder folder)
{
    const QString documents
        = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" + RyProductInfo::companyFullName();
    switch (folder) {
    case Folder::Video:
        return documents;
    case Folder::Snapshot:
        return documents + "/Snapshot";
    case Folder::Temp:
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Vuviro Vudorave";
    }
    // Reached only with a value outside the enumerators, since each case above returns.
    return QString();
}

// The strings have to match the keys Utils reads: with a wrong key a stored value would go
// unnoticed and the getter would return the default. The Snapshot key says "ScreenshotsFolder"
// although its default folder is called "Snapshot".
QString folderKey(Folder folder)
{
    switch (folder) {
    case Folder::Video:
        return "Path/VideoFolder";
    case Folder::Snapshot:
        return "Path/ScreenshotsFolder";
    case Folder::Temp:
        return "Path/TempFilePath";
    }
    return QString();
}

// Picks the getter at run time, so that one data-driven test covers all three folders.
QString getFolder(Folder folder)
{
    switch (folder) {
    case Folder::Video:
        return Utils::getVideoOutputPath();
    case Folder::Snapshot:
        return Utils::getSnapshotPath();
    case Folder::Temp:
        return Utils::getRecorderTmpRoot();
    }
    return QString();
}

} // namespace

// Lets Folder be a test data column and be fetched with QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, after the enum and outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Folder)

class TestUtils : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void folderGetters_data();
    void folderGetters();
    void originalFoldersAndLogPath();
    void temporaryFolderIsRemovedOnlyWhenItIsTheProgramsOwn_data();
    void temporaryFolderIsRemovedOnlyWhenItIsTheProgramsOwn();
    void removingTheTemporaryFolderNeverFollowsLinks();
    void fileSuffixIsKeptWithoutDot_data();
    void fileSuffixIsKeptWithoutDot();
    void freeDiskSizeMeasuresTheFileFolder_data();
    void freeDiskSizeMeasuresTheFileFolder();

    void sizeUnits_data();
    void sizeUnits();
    void numbersAndSplitting();

    void supportedCodecs_data();
    void supportedCodecs();
    void supportedVideoType_data();
    void supportedVideoType();
    void mediaFactsAskTheEngineByExactSuffix_data();
    void mediaFactsAskTheEngineByExactSuffix();
    void boxColours();

    void messageBox_data();
    void messageBox();
    void folderChooser();
    void multiFileChooserKeepsOrClearsTheList();
    void fileChooserAndSavePanel();
    void windowLevels();

    void displayRectangleIsTranslatedByTheEngine();
    void storageIsComparedByDevice();
    void processIsRunning();
    void secondsSinceEpoch();
    void brandTables();

private:
    // Lives as long as the test object and is deleted with its contents at the end. All tests
    // share it, so a row that needs a path to be missing removes that path first.
    QTemporaryDir m_dir;
};

void TestUtils::initTestCase()
{
    // Registers the resources explicitly; Qt needs this when they are linked in from a static
    // library.
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_dir.isValid());
    // Has to come before the first test touches a setting, so that the values written here land in
    // the temporary folder.
    RySettings::setStorePath(m_dir.filePath("settings.ini"));
}

void TestUtils::init()
{
    // Tests such as freeDiskSizeMeasuresTheFileFolder() expect an exact number of engine calls,
    // which holds only if those of earlier rows are forgotten.
    FakeEngine::instance().reset();
    RyModalAnswerer::clearAnswerer();
}

// Qt Test runs this after each row even if the row failed. A failed check returns from the test at
// once, so restoring settings at the end of the test body would be skipped.
void TestUtils::cleanup()
{
    // An invalid QVariant takes the stored value away again. The "absent" rows of folderGetters()
    // count on finding nothing stored by an earlier row.
    for (Folder folder : { Folder::Video, Folder::Snapshot, Folder::Temp })
        RySettings::setApplicationParam(folderKey(folder), QVariant());
    RySettings::setApplicationParam("FileSuffix", QVariant());
    // The answerers are lambdas that refer to local variables of their test, which no longer exist
    // once it has returned.
    RyModalAnswerer::clearAnswerer();
}

// Makes three rows for each folder, nine in all. A missing and an empty setting both lead to the
// default; a stored path whose folder was deleted is still used and has to be created again.
void TestUtils::folderGetters_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("expectStored");

    // Several levels deep and with a space in the name, so the getter has to create the missing
    // parents as well.
    const QString gone = m_dir.filePath("deleted/by/the user");
    for (Folder folder : { Folder::Video, Folder::Snapshot, Folder::Temp }) {
        const QString name = folderKey(folder);
        QTest::addRow("%s absent", qPrintable(name)) << folder << QVariant() << false;
        QTest::addRow("%s stored empty", qPrintable(name)) << folder << QVariant(QString()) << false;
        QTest::addRow("%s stored, deleted", qPrintable(name)) << folder << QVariant(gone) << true;
    }
}

void TestUtils::folderGetters()
{
    QFETCH(Folder, folder);
    QFETCH(QVariant, stored);
    QFETCH(bool, expectStored);

    // Both candidates are removed first, so that the isDir() checks below prove that the getter
    // created them.
    QDir(defaultFolder(folder)).removeRecursively();
    QDir(m_dir.filePath("deleted")).removeRecursively();
    // The "absent" row writes nothing at all, which keeps it distinct from the row that stores an
    // empty string.
    if (stored.isValid())
        RySettings::setApplicationParam(folderKey(folder), stored);

    const QString result = getFolder(folder);
    QCOMPARE(result, expectStored ? stored.toString() : defaultFolder(folder));
    QVERIFY(QFileInfo(result).isDir());
    // The default is made whether or not it is used.
    QVERIFY(QFileInfo(defaultFolder(folder)).isDir());
}

// The getOriginal functions return the defaults whatever the user has stored, and create them.
void TestUtils::originalFoldersAndLogPath()
{
    for (Folder folder : { Folder::Video, Folder::Snapshot, Folder::Temp })
        QDir(defaultFolder(folder)).removeRecursively();
    // With a different video folder stored, getting the default back shows that the setting is not
    // consulted.
    RySettings::setApplicationParam("Path/VideoFolder", m_dir.filePath("elsewhere"));

    QCOMPARE(Utils::getOriginalVideoOutputPath(), defaultFolder(Folder::Video));
    QCOMPARE(Utils::getOriginalSnapshotPath(), defaultFolder(Folder::Snapshot));
    QCOMPARE(Utils::getOriginalRecorderTmpPath(), defaultFolder(Folder::Temp));
    for (Folder folder : { Folder::Video, Folder::Snapshot, Folder::Temp })
        QVERIFY(QFileInfo(defaultFolder(folder)).isDir());

    const QString data = Utils::getAppDataLocation();
    QVERIFY(QFileInfo(data).isDir());
    // The log path is formed by adding "/sr.log" to this folder, so a trailing slash would double
    // the separator.
    QVERIFY(!data.endsWith('/'));
    QCOMPARE(Utils::getAppLogPath(), data + "/sr.log");
    // Asking for the log path only names the file and must not create it.
    QVERIFY(!QFile::exists(Utils::getAppLogPath()));
}

void TestUtils::temporaryFolderIsRemovedOnlyWhenItIsTheProgramsOwn_data()
{
    QTest::addColumn<QString>("stored"); // relative to the test folder; empty: the default
    QTest::addColumn<bool>("programFilesRemoved");
    QTest::addColumn<bool>("userFilesRemoved");

    // The default folder is the program's alone; a chosen folder of that name may hold the
    // user's files too, even the recordings, so only what the program wrote there goes.
    QTest::newRow("default") << QString() << true << true;
    QTest::newRow("stored product folder") << "mine/Vuviro Vudorave" << true << false;
    // QFileInfo::fileName() is empty for a path that ends in a slash, so comparing the bare last
    // component would miss this folder.
    QTest::newRow("stored product folder, trailing slash") << "mine/Vuviro Vudorave/" << true << false;
    // The last component has to equal the product name; containing it is not enough.
    QTest::newRow("name merely contains it") << "mine/Vuviro Vudorave videos" << false << false;
    // Here the product name belongs to the parent, and the folder to be cleaned is "Holiday", so
    // nothing may go.
    QTest::newRow("inside a folder of that name") << "Vuviro Vudorave/Holiday" << false << false;
    QTest::newRow("user folder") << "Videos" << false << false;
}

// Puts two program files and three user files in the folder, calls removeTempRoot() and checks
// each group on its own. For "stored product folder" the program files have to be gone (true)
// while the user files are still there (false).
void TestUtils::temporaryFolderIsRemovedOnlyWhenItIsTheProgramsOwn()
{
    QFETCH(QString, stored);
    QFETCH(bool, programFilesRemoved);
    QFETCH(bool, userFilesRemoved);

    // An empty column means that no setting is written, so that removeTempRoot() works on its
    // default folder.
    const QString folder = stored.isEmpty() ? defaultFolder(Folder::Temp) : m_dir.filePath(stored);
    if (!stored.isEmpty())
        RySettings::setApplicationParam("Path/TempFilePath", folder);
    QVERIFY(QDir().mkpath(folder + "/sub"));
    const QStringList programFiles { folder + "/.VuviroVudorave.mp4", folder + "/command.sh" };
    // Includes near misses: an mp4 without the program's file name, another hidden file and a file
    // one level down.
    const QStringList userFiles { folder + "/file.mp4", folder + "/.hidden", folder + "/sub/file.txt" };
    for (const QString& file : programFiles + userFiles)
        writeFile(file, "kept");

    Utils::removeTempRoot();

    for (const QString& file : programFiles)
        QCOMPARE(!QFile::exists(file), programFilesRemoved);
    for (const QString& file : userFiles)
        QCOMPARE(!QFile::exists(file), userFilesRemoved);
    // Clears away the stored folders, which lie in the test folder shared with later rows and
    // tests.
    QDir(m_dir.filePath("mine")).removeRecursively();
    QDir(m_dir.filePath("Vuviro Vudorave")).removeRecursively();
    QDir(m_dir.filePath("Videos")).removeRecursively();
}

void TestUtils::removingTheTemporaryFolderNeverFollowsLinks()
{
    const QString user = m_dir.filePath("user");
    QVERIFY(QDir().mkpath(user));
    writeFile(user + "/precious.mov", "kept");

    // A link inside the program's folder: the link goes, its target stays.
    const QString own = Utils::getRecorderTmpRoot();
    // getRecorderTmpRoot() has just created the folder, so the link has somewhere to go. On Unix,
    // QFile::link() makes a symbolic link.
    QVERIFY(QFile::link(user, own + "/link"));
    Utils::removeTempRoot();
    // isSymLink() looks at the link itself. exists() would follow it and also be false for a link
    // left behind with its target gone.
    QVERIFY(!QFileInfo(own + "/link").isSymLink());
    QVERIFY(QFile::exists(user + "/precious.mov"));

    // A stored folder that is itself a link to the user's folder is left alone.
    QVERIFY(QDir().mkpath(m_dir.filePath("links")));
    // The link bears the exact product name, so the name alone does not rule it out.
    const QString linked = m_dir.filePath("links/Vuviro Vudorave");
    QVERIFY(QFile::link(user, linked));
    RySettings::setApplicationParam("Path/TempFilePath", linked);
    Utils::removeTempRoot();
    QVERIFY(QFile::exists(user + "/precious.mov"));
}

void TestUtils::fileSuffixIsKeptWithoutDot_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("kept");
    QTest::newRow("bare") << "mp4"
                          << "mp4";
    QTest::newRow("with dot") << ".gif"
                              << "gif";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUtils::fileSuffixIsKeptWithoutDot()
{
    QFETCH(QString, given);
    QFETCH(QString, kept);
    // Relies on cleanup() having cleared the suffix of the row before. A null and an empty QString
    // compare equal here.
    QCOMPARE(Utils::getFileSuffix(), QString());
    Utils::setFileSuffix(given);
    QCOMPARE(Utils::getFileSuffix(), kept);
    // The dot has to be gone in the settings already, not just stripped when the value is read
    // back.
    QCOMPARE(RySettings::applicationParam("FileSuffix").toString(), kept);
}

// Zero free bytes is a valid measurement, whereas -1 from the engine means failure. Both give 0,
// so only the ok flag tells them apart.
void TestUtils::freeDiskSizeMeasuresTheFileFolder_data()
{
    QTest::addColumn<qint64>("engineAnswer");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<bool>("expectedOk");
    // The first factor is qint64 so that the whole product is computed in 64 bits; 5368709120 does
    // not fit in 32.
    QTest::newRow("measured") << qint64(5) * 1024 * 1024 * 1024 << qint64(5) * 1024 * 1024 * 1024 << true;
    QTest::newRow("nothing free") << qint64(0) << qint64(0) << true;
    QTest::newRow("unmeasurable") << qint64(-1) << qint64(0) << false;
}

void TestUtils::freeDiskSizeMeasuresTheFileFolder()
{
    QFETCH(qint64, engineAnswer);
    QFETCH(qint64, expected);
    QFETCH(bool, expectedOk);

    const QString folder = m_dir.filePath("not/yet/there");
    QDir(m_dir.filePath("not")).removeRecursively();
    FakeEngine::instance().setResult("GetFileSystemFreeSize", engineAnswer);

    // Starts as the opposite of what is expected, so the test passes only if freeDiskSize() really
    // writes the flag.
    bool ok = !expectedOk;
    QCOMPARE(Utils::freeDiskSize(folder + "/clip.mp4", ok), expected);
    QCOMPARE(ok, expectedOk);
    // The folder was removed above, so the call itself has to create it for a clip that does not
    // exist yet.
    QVERIFY(QFileInfo(folder).isDir());
    const QList<EngineCall> calls = FakeEngine::instance().calls("GetFileSystemFreeSize");
    QCOMPARE(calls.size(), 1);
    // The engine has to be given the folder, not the path of the clip.
    QCOMPARE(calls.first().args.value(0).toString(), folder);
}

// The unit changes only above a limit, not at it: 1048576 bytes are still 1024 KB, and one byte
// more is about 1.00000095 MB. Negative sizes stay in KB, so -2048 gives -2. GB is the largest
// unit, so 5 TiB comes out as 5120 GB.
void TestUtils::sizeUnits_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");

    QTest::newRow("zero") << qint64(0) << 0.0 << "KB";
    QTest::newRow("negative") << qint64(-2048) << -2.0 << "KB";
    QTest::newRow("1 KiB") << qint64(1024) << 1.0 << "KB";
    QTest::newRow("exactly 1 MiB") << qint64(1048576) << 1024.0 << "KB";
    QTest::newRow("1 MiB + 1") << qint64(1048577) << 1048577.0 / 1048576.0 << "MB";
    QTest::newRow("exactly 1 GiB") << qint64(1073741824) << 1024.0 << "MB";
    QTest::newRow("1 GiB + 1") << qint64(1073741825) << 1073741825.0 / 1073741824.0 << "GB";
    QTest::newRow("5 TiB") << qint64(5) * 1024 * 1024 * 1024 * 1024 << 5120.0 << "GB";
}

void TestUtils::sizeUnits()
{
    QFETCH(qint64, bytes);
    QFETCH(double, value);
    QFETCH(QString, unit);

    // No row expects -99, so a value that was never written fails the comparison.
    double measured = -99.0;
    QCOMPARE(Utils::getUtilOfSize(bytes, measured), unit);
    // QCOMPARE allows doubles to differ by about one part in 10^12, which is fine enough to notice
    // the single byte above 1 GiB.
    QCOMPARE(measured, value);
}

void TestUtils::numbersAndSplitting()
{
    QCOMPARE(Utils::toDoubleNumber(7), QString("07"));
    QCOMPARE(Utils::toDoubleNumber(0), QString("00"));
    QCOMPARE(Utils::toDoubleNumber(12), QString("12"));
    // Padding goes by the length of the text: "-3" already has two characters and gets no zero.
    QCOMPARE(Utils::toDoubleNumber(-3), QString("-3"));
    // The empty piece between the two asterisks is dropped.
    QCOMPARE(Utils::strSplitSkipEmpty("a**b*C", "*"), QStringList({ "a", "b", "C" }));
    // The separator is case-sensitive: "aXbxc" is split at the small x only, giving "aXb" and "c".
    QCOMPARE(Utils::strSplitSkipEmpty("aXbxc", "x"), QStringList({ "aXb", "c" }));
    QVERIFY(FileSystemUtils::exists(m_dir.path()));
    QVERIFY(!FileSystemUtils::exists(m_dir.filePath("nothing")));
    // Despite its name, filePath() returns the folder part, without the file name or a trailing
    // slash.
    QCOMPARE(FileSystemUtils::filePath("/a/b/file.mp4"), QString("/a/b"));
}

void TestUtils::supportedCodecs_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("engineType");
    QTest::addColumn<QVector<int>>("engineList"); // empty: the engine answers null
    QTest::addColumn<QList<int>>("expected");

    // In {1, 2, 7, 3, 2} the 7 is a codec without a name and is left out, and the second 2 meets
    // the same map key as the first, which leaves 1, 2 and 3.
    QTest::newRow("mp4, unknown and repeated skipped")
        << int(RP_MP4) << 0 << QVector<int> { 1, 2, 7, 3, 2 } << QList<int> { 1, 2, 3 };
    // The result is a QMap, so its keys come out ascending whatever order the engine used: 4, 3,
    // 2, 1 becomes 1, 2, 3, 4.
    QTest::newRow("mov, all") << int(RP_MOV) << 1 << QVector<int> { 4, 3, 2, 1 } << QList<int> { 1, 2, 3, 4 };
    QTest::newRow("m4v") << int(RP_M4V) << 2 << QVector<int> { 1 } << QList<int> { 1 };
    QTest::newRow("gif") << int(RP_GIF) << 3 << QVector<int> { 5 } << QList<int> { 5 };
    // Formats that are not video fall back to engine type 0, the one used for MP4; the audio row
    // below does the same.
    QTest::newRow("image format asks for mp4") << int(RP_PNG) << 0 << QVector<int> { 1 } << QList<int> { 1 };
    QTest::newRow("audio format asks for mp4") << int(RP_WAV) << 0 << QVector<int> { 2 } << QList<int> { 2 };
    QTest::newRow("null list") << int(RP_MOV) << 1 << QVector<int>() << QList<int>();
}

void TestUtils::supportedCodecs()
{
    QFETCH(int, format);
    QFETCH(int, engineType);
    QFETCH(QVector<int>, engineList);
    QFETCH(QList<int>, expected);

    // Leaving the engine unscripted makes it answer null, which has to give an empty map.
    if (!engineList.isEmpty())
        FakeEngine::instance().setCodecs(engineType, engineList, { 1 });
    const QMap<RP_CodecType, QString> codecs = Utils::getSupportCodecs(RP_Format(format));

    QList<int> keys;
    for (RP_CodecType codec : codecs.keys())
        keys << int(codec);
    QCOMPARE(keys, expected);
    // A separate copy of the display names, so a change of wording in Utils has to be made here
    // too.
    const QMap<int, QString> names { { 1, "H.264" }, { 2, "HEVC" }, { 3, "Apple ProRes 422" },
        { 4, "Apple ProRes 4444" }, { 5, "GIF" } };
    for (auto codec = codecs.cbegin(); codec != codecs.cend(); ++codec)
        QCOMPARE(codec.value(), names.value(int(codec.key())));
    // Checks the translation from RP_Format to the number the engine uses, which the returned
    // codecs alone would not show.
    QCOMPARE(FakeEngine::instance().calls("GetAVFormatCodecs").value(0).args.value(0).toInt(), engineType);
}

// A list without codecs and no list at all are different engine answers, and both have to count as
// unsupported. The "scripted" column tells them apart, since the list is empty in both rows.
void TestUtils::supportedVideoType_data()
{
    QTest::addColumn<QVector<int>>("engineList");
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<bool>("supported");
    QTest::newRow("codecs") << QVector<int> { 1, 2 } << true << true;
    QTest::newRow("no video codec") << QVector<int>() << true << false;
    QTest::newRow("null list") << QVector<int>() << false << false;
}

void TestUtils::supportedVideoType()
{
    QFETCH(QVector<int>, engineList);
    QFETCH(bool, scripted);
    QFETCH(bool, supported);
    if (scripted)
        FakeEngine::instance().setCodecs(OutputVideo_MOV, engineList, {});
    QCOMPARE(Utils::suportVidoeType(RP_MOV), supported);
}

// The suffix is compared with its case: "clip.GIF" is asked about as ordinary media, not as a GIF.
void TestUtils::mediaFactsAskTheEngineByExactSuffix_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asGif");
    QTest::newRow("gif") << "/r/anim.gif" << true;
    QTest::newRow("upper-case GIF is ordinary media") << "/r/clip.GIF" << false;
    QTest::newRow("mp4") << "/r/clip.mp4" << false;
}

void TestUtils::mediaFactsAskTheEngineByExactSuffix()
{
    QFETCH(QString, file);
    QFETCH(bool, asGif);

    FakeEngine& engine = FakeEngine::instance();
    // The two kinds of answer share no number, so each result shows which engine function it came
    // from: 2.5 and 320 x 200 for a GIF, 7.0 and 1280 x 720 otherwise.
    engine.setResult("GetGIFFileInfo", QVariant::fromValue(GifFileInfo { 2.5, 320, 200 }));
    engine.setResult("GetMediaFileInfo", QVariant::fromValue(MediaFileInfo { 7.0, true, 1280, 720 }));
    engine.setResult("GetFileSize", qint64(4096));

    QCOMPARE(Utils::getMediaDuration(file), asGif ? 2.5 : 7.0);
    QCOMPARE(Utils::getVideoRect(file), asGif ? QRect(0, 0, 320, 200) : QRect(0, 0, 1280, 720));
    // Two calls, one for the duration and one for the rectangle. The count has to be checked
    // before getVideoRect() is called again below.
    QCOMPARE(engine.callCount(asGif ? "GetGIFFileInfo" : "GetMediaFileInfo"), 2);
    QCOMPARE(engine.callCount(asGif ? "GetMediaFileInfo" : "GetGIFFileInfo"), 0);
    QCOMPARE(Utils::getFileSize(file), qint64(4096));

    // Nothing readable: a GIF without length or a file without picture has the null rectangle.
    engine.setResult("GetGIFFileInfo", QVariant::fromValue(GifFileInfo { 0.0, 320, 200 }));
    // The width and height stay valid in both answers, so the null rectangle has to come from the
    // zero length or from the missing picture.
    engine.setResult("GetMediaFileInfo", QVariant::fromValue(MediaFileInfo { 7.0, false, 1280, 720 }));
    QVERIFY(Utils::getVideoRect(file).isNull());
}

void TestUtils::boxColours()
{
    Utils::setLineColor();
    const QStringList expected { "SetBoxColor", "SetBoxCornerColor", "SetRecordBox", "SetPauseBox" };
    // Compares the complete list of engine calls, so an extra, missing or reordered call fails as
    // well.
    QCOMPARE(FakeEngine::instance().callNames(), expected);
    // All four calls take the same first colour. A call with a second argument has to pass
    // 0xFFFFFFFF there.
    for (const EngineCall& call : FakeEngine::instance().calls()) {
        QCOMPARE(call.args.value(0).toUInt(), 0xFFDE621Eu);
        if (call.args.size() > 1)
            QCOMPARE(call.args.value(1).toUInt(), 0xFFFFFFFFu);
    }
}

// "offered" is a mask of standard buttons, for example ok | cancel. A defaultButton of 0 means
// that no default was chosen and the framework decides. Unknown numbers fall back: type 9 gets
// icon 1, and button set 7 gets OK alone without a default.
void TestUtils::messageBox_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("defaultButton");

    const int ok = QDialogButtonBox::Ok;
    const int cancel = QDialogButtonBox::Cancel;
    const int yes = QDialogButtonBox::Yes;
    const int no = QDialogButtonBox::No;
    QTest::newRow("information, ok") << 0 << 0 << 1 << ok << ok;
    QTest::newRow("warning, framework default") << 1 << 1 << 2 << ok << 0;
    QTest::newRow("product icon, ok cancel") << 2 << 2 << 6 << (ok | cancel) << ok;
    QTest::newRow("question, yes no cancel") << 3 << 3 << 4 << (yes | no | cancel) << yes;
    QTest::newRow("unknown type and buttons") << 9 << 7 << 1 << ok << 0;
}

void TestUtils::messageBox()
{
    QFETCH(int, type);
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(int, offered);
    QFETCH(int, defaultButton);

    RyModalRequest asked;
    // Both flags start as the opposite of what is expected, so they pass only if the answerer ran
    // and read the dialog.
    bool floating = false;
    bool onTop = true;
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        // The request is copied for the checks after the call, but the dialog's own traits are
        // read here, while it is still open.
        asked = request;
        floating = request.dialog->testAttribute(Qt::WA_ShowWithoutActivating);
        onTop = request.dialog->windowFlags() & Qt::WindowStaysOnTopHint;
        return RyModalAnswer { QDialogButtonBox::Cancel, {}, {} };
    });
    QWidget parent;
    // Cancel is the answer even in rows that do not offer it, which shows that the result is
    // handed back unchanged.
    QCOMPARE(Utils::showMacWindowMessage(type, &parent, "Disk is full", buttons), int(QDialogButtonBox::Cancel));
    QCOMPARE(asked.kind, RyModalRequest::MessageBox);
    QCOMPARE(asked.title, RyProductInfo::productName());
    QCOMPARE(asked.text, QString("Disk is full"));
    QCOMPARE(asked.icon, icon);
    QCOMPARE(asked.buttons, offered);
    QCOMPARE(asked.defaultButton, defaultButton);
    QVERIFY(floating);
    // The box keeps its level: only the floating windows' traits are given.
    QVERIFY(!onTop);
}

// The path goes both ways: the start folder goes in, and the chosen folder comes out. A parent on
// top is lowered while the chooser is open and raised again afterwards, whether the user accepts
// or cancels.
void TestUtils::folderChooser()
{
    QWidget parent;
    Utils::setTopWindowLevel(&parent, true);
    RyModalRequest asked;
    bool parentLowered = false;
    // The answerer holds this by reference, so assigning a new answer further down changes the
    // next reply without installing it again.
    RyModalAnswer answer { 1, "/chosen/folder", {} };
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        asked = request;
        // Has to be read while the chooser is open; by the time the call returns the parent is
        // back on top.
        parentLowered = !(parent.windowFlags() & Qt::WindowStaysOnTopHint);
        return answer;
    });

    QString path = "/start";
    Utils::showNativeFileDialogGetDir(path, "Choose", &parent);
    QCOMPARE(path, QString("/chosen/folder"));
    QCOMPARE(asked.kind, RyModalRequest::OpenDirectory);
    QCOMPARE(asked.title, QString("Choose"));
    QCOMPARE(asked.value, QString("/start"));
    QVERIFY(parentLowered);
    QVERIFY(parent.windowFlags() & Qt::WindowStaysOnTopHint);

    // The result 0 decides, not the value: the path is cleared although the answer carries one.
    answer = RyModalAnswer { 0, "/ignored", {} };
    Utils::showNativeFileDialogGetDir(path, "Choose", &parent);
    QCOMPARE(path, QString());
    QVERIFY(parent.windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestUtils::multiFileChooserKeepsOrClearsTheList()
{
    RyModalAnswer answer { 1, {}, { "/x/a.png", "/x/b.png" } };
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        // Other kinds of request get no answer, so only an OpenFiles dialog can deliver the two
        // paths. The explicit optional gives both branches a common type.
        return request.kind == RyModalRequest::OpenFiles ? std::optional<RyModalAnswer>(answer) : std::nullopt;
    });

    QStringList files { "/held.png" };
    Utils::showNativeFileDialogGetFiles("/x", files, "Pick", nullptr);
    // Accepted files are appended, so what the caller already held stays in front.
    QCOMPARE(files, QStringList({ "/held.png", "/x/a.png", "/x/b.png" }));

    answer.result = 0;
    Utils::showNativeFileDialogGetFiles("/x", files, "Pick", nullptr);
    // Cancelling empties the whole list, including the entries held before the call.
    QVERIFY(files.isEmpty());
}

void TestUtils::fileChooserAndSavePanel()
{
    QList<RyModalRequest> asked;
    RyModalAnswer answer { 1, "/out/shot.png", {} };
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        asked << request;
        return answer;
    });

    QString path = "/pictures";
    Utils::showNativeFileDialogGetFile(path, "Open", "png*jpg", nullptr);
    QCOMPARE(path, QString("/out/shot.png"));
    QCOMPARE(asked.last().kind, RyModalRequest::OpenFile);
    // The filter string reaches the dialog as it was given, not split at the asterisk.
    QCOMPARE(asked.last().filter, QString("png*jpg"));
    QCOMPARE(asked.last().value, QString("/pictures"));

    // The first dialog has overwritten the path, so the start folder is set again.
    path = "/pictures";
    Utils::showNativeFileDialogSaveFile(path, "Snapshot_1.png", "Save", "png");
    QCOMPARE(path, QString("/out/shot.png"));
    QCOMPARE(asked.last().kind, RyModalRequest::SaveFile);
    // The save panel starts with the folder and the suggested name joined by a slash.
    QCOMPARE(asked.last().value, QString("/pictures/Snapshot_1.png"));

    answer.result = 0;
    Utils::showNativeFileDialogSaveFile(path, "Snapshot_1.png", "Save", "png");
    QCOMPARE(path, QString());
}

void TestUtils::windowLevels()
{
    QWidget window;
    auto* child = new QWidget(&window);

    // Called on a child, the function acts on the window that contains it.
    Utils::setTopWindowLevel(child, false);
    QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    // The child must not get a native window of its own, which asking a child widget for its
    // winId() would cause.
    QVERIFY(!child->testAttribute(Qt::WA_NativeWindow));

    Utils::setTopWindowLevel(&window, true);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    // Not top: the level stays where it is.
    window.show();
    // Passing false gives the floating traits but does not lower a raised window;
    // changeWindowLevel() is what lowers it.
    Utils::setTopWindowLevel(&window, false);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.isVisible());

    Utils::changeWindowLevel(&window, false);
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    // Qt hides a widget when its window flags are changed, so the function has to show a visible
    // window again.
    QVERIFY(window.isVisible());
    // A null window has to be tolerated; the check is that the call returns.
    Utils::changeWindowLevel(nullptr, true);

    // True removes the show-without-activating attribute and false sets it, again on the window
    // that contains the child.
    Utils::changeActivateWindow(child, true);
    QVERIFY(!window.testAttribute(Qt::WA_ShowWithoutActivating));
    Utils::changeActivateWindow(child, false);
    QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
}

void TestUtils::displayRectangleIsTranslatedByTheEngine()
{
    FakeEngine::instance().setDisplays({ DisplayInfo { "left", CRect { 0, 0, 1920, 1080 }, 1.0 },
        DisplayInfo { "right", CRect { 1920, 0, 3200, 1024 }, 1.0 } });

    // The second display starts at x = 1920, so x = 10 becomes 1930, while y and the size stay the
    // same.
    QCOMPARE(Utils::DisplayRectToScreen(1, QRect(10, 20, 100, 50)), QRect(1930, 20, 100, 50));
    const QList<EngineCall> calls = FakeEngine::instance().calls("ConvertDisplayRectToScreen");
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args.value(0).toInt(), 1);
    // The QRect's own right edge goes to the engine.
    QCOMPARE(calls.first().args.value(1).value<CRect>(), (CRect { 10, 20, 109, 69 }));

    // Fractions are cut off towards zero, not rounded or floored: 5.9 becomes 5, -3.7 becomes -3
    // and 99.99 becomes 99.
    FakeEngine::instance().setResult(
        "ConvertDisplayRectToScreen", QVariant::fromValue(CRect { 5.9, -3.7, 99.99, 20.5 }));
    QCOMPARE(Utils::DisplayRectToScreen(0, QRect(0, 0, 10, 10)), QRect(QPoint(5, -3), QPoint(99, 20)));
}

void TestUtils::storageIsComparedByDevice()
{
    const QString a = m_dir.filePath("a");
    const QString b = m_dir.filePath("b/new");
    QVERIFY(QDir().mkpath(a));
    QVERIFY(Utils::isSameStorage(a, b));
    // isSameStorage() creates a missing folder so that there is something to compare.
    QVERIFY(QFileInfo(b).isDir());

    // The test folder lies in the temporary location, so the other candidate must not be that same
    // place.
    const QString other
        = QStandardPaths::writableLocation(QStandardPaths::TempLocation) == "/dev/shm" ? "/tmp" : "/dev/shm";
    // Two paths can share one device, so the negative case runs only where the device numbers
    // really differ.
    if (!QFileInfo(other).isDir() || deviceOf(other) == deviceOf(a))
        QSKIP("no second file system here");
    QVERIFY(!Utils::isSameStorage(a, other));
}

void TestUtils::processIsRunning()
{
    QVERIFY(Utils::processIsRunning(QCoreApplication::applicationPid()));
    // To kill(), 0 means the caller's own process group and -1 every process it may signal, so
    // neither may be probed like an ordinary process number.
    QVERIFY(!Utils::processIsRunning(0));
    QVERIFY(!Utils::processIsRunning(-1));

    QFile maxPid("/proc/sys/kernel/pid_max");
    QVERIFY(maxPid.open(QIODevice::ReadOnly));
    // Linux gives out process numbers below pid_max, so one above it cannot belong to a process.
    QVERIFY(!Utils::processIsRunning(maxPid.readAll().trimmed().toLongLong() + 1));

    // A child that has ended but was not reaped yet is no longer running.
    const pid_t child = ::fork();
    // _exit() ends the child at once, without running exit handlers or flushing buffers copied
    // from the test program.
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    // Polls, because the child may need a moment to end. Until waitpid() below collects it, it
    // keeps its process number, so its mere existence must not count as running.
    QTRY_VERIFY(!Utils::processIsRunning(child));
    int status = 0;
    ::waitpid(child, &status, 0);
}

void TestUtils::secondsSinceEpoch()
{
    const QDateTime moment(QDate(2024, 2, 29), QTime(12, 30, 15), Qt::UTC);
    // Midnight UTC on that leap day is 1709164800, and 12:30:15 adds 45015 seconds, which makes
    // 1709209815.
    QCOMPARE(Utils::toSecsSinceEpoch(moment), quint32(1709209815));
    // Converted to UTC so that the comparison does not depend on the time zone of the machine.
    QCOMPARE(Utils::fromSecsSinceEpoch(1709209815u).toUTC(), moment);
    QCOMPARE(Utils::toSecsSinceEpoch(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)), 0u);
}

void TestUtils::brandTables()
{
    QCOMPARE(RyProductInfo::brand(), QString("vuviro"));
    QVERIFY(!Utils::getProductBrandName().isEmpty());
    QVERIFY(!Utils::getAudioDriverName().isEmpty());
}

// Creates the application object that the widget tests need and then runs the private slots.
QTEST_MAIN(TestUtils)
#include "tst_foundation_utils.moc"
