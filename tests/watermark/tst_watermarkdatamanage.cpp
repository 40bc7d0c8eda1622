/*
 * Exercises the WaterMarkDataManage singleton from its stored JSON library to the rectangle and
 * picture handed to the recording engine. Tests fill m_lstWaterMarkData and m_nCurIndex, call
 * makeWaterMark, useWaterMark or a render method, and read the outcome from the cache picture, the
 * library file and the SetWatermark calls noted by FakeEngine. Dialogs are observed through
 * RyModalAnswerer. Because the manager and its files outlive a test, cleanup puts the default
 * library back and removes the cache picture, which a later test would otherwise reuse. The first
 * test has to run before anything else creates the manager.
 */
#include "FakeEngine.h"
#include "RyModalAnswerer.h"
#include "RyProductInfo.h"
#include "RySettings.h"
#include "TestFiles.h"
#include "watermark/ProgressDialog.h"
#include "watermark/WaterMarkDataManage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

WaterMarkDataManage* manager()
{
    return WaterMarkDataManage::instance();
}

// Asked of the manager instead of being spelled out, so the tests follow the library wherever the
// manager keeps it.
QString libraryFile()
{
    return WaterMarkDataManage::getWaterMarkDataSavePath(true);
}

QString libraryFolder()
{
    return QFileInfo(libraryFile()).absolutePath();
}

// An opaque picture of size in colour, saved as PNG at path.
QString writePicture(const QString& path, QSize size, QColor colour = Qt::red)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    // QImage::save picks the format from the path's suffix. A failed save gives an empty path,
    // which a caller would see as a record without a picture.
    return picture.save(path) ? path : QString();
}

// The other fields keep WaterMarkData's defaults: a picture record with margins -1, 60, 60, -1, no
// fixed size, and no effect that needs rendering.
WaterMarkData pictureRecord(const QString& path)
{
    WaterMarkData data;
    data.m_strWaterMarkPath = path;
    return data;
}

// The box of the picture's pixels that are not fully transparent; null for an empty picture.
QRect inkBox(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Any alpha above 0 counts, so the faint outer fringe of a blurred shadow widens the
            // box too. Pixels at (3, 2) and (5, 4) alone give a box of 3 x 3 at (3, 2).
            if (qAlpha(picture.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The text's ink as the font draws it with room to spare on every side.
QRect inkOf(const QString& text, const QFont& font)
{
    // The text starts at (100, 100), which leaves room for letters that reach left of their origin
    // or past their advance, as italics do.
    QImage canvas(
        QFontMetrics(font).horizontalAdvance(text) + 200, QFontMetrics(font).height() + 200, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, which inkBox would count as ink.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(100, 100), text);
    painter.end();
    return inkBox(canvas);
}

// The picture with the shadow's drop shadow drawn with room to spare on every side.
QImage withRoomyShadow(const QImage& picture, const ShadowParam& shadow)
{
    auto* effect = new QGraphicsDropShadowEffect;
    effect->setColor(shadow.m_clrShadow);
    effect->setOffset(shadow.m_OffsetX, shadow.m_OffsetY);
    effect->setBlurRadius(shadow.m_Blur);
    // Well beyond the reach of the shadows tested here: offset 4 and blur 6 need 10 pixels. A
    // shadow reaching past 50 would be cut here as well and make the comparison worthless.
    const int room = 50;
    return WaterMarkDataManage::applyEffectToImage(picture, effect, room, room);
}

// Whether every number of the record lies in the range its editors give it.
bool numbersInRange(const WaterMarkData& data)
{
    // Both limits belong to the range.
    const auto within = [](int value, int lowest, int highest) { return value >= lowest && value <= highest; };
    const ShadowParam& shadow = data.m_shadowParam;
    // The list's length is checked together with the numbers, because placement needs four
    // margins. The lower limit of -1 for sizes and margins keeps the value that stands for "not
    // set".
    bool inRange = data.m_lstMargin.size() == 4 && within(data.m_nOpacity, 0, 100)
        && within(shadow.m_OffsetX, -32767, 32767) && within(shadow.m_OffsetY, -32767, 32767)
        && within(shadow.m_Blur, 0, 30) && within(data.m_font.pointSize(), 9, 380)
        && within(data.m_ItemSize.width(), -1, 32767) && within(data.m_ItemSize.height(), -1, 32767);
    for (const int margin : data.m_lstMargin)
        inRange = inRange && within(margin, -1, 32767);
    return inRange;
}

// Sets the environment variable for the object's life, then puts back what was there.
class ScopedEnvironment {
public:
    // The members are initialised in the order of their declaration and before the body runs, so
    // the old value is read before the variable changes.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        // A null array removes the variable, while an empty but non-null one sets it to an empty
        // text.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // The flag is needed because an unset variable and an empty one both read back as an empty
        // array.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// The records the library file holds, read as JSON.
QJsonArray storedRecords()
{
    // Malformed JSON or a missing key ends as an empty array rather than an error, so callers
    // check the size or compare a value.
    return QJsonDocument::fromJson(testfiles::readFile(libraryFile())).object().value("WaterMark").toArray();
}

} // namespace

// Qt Test runs the slots in the order they are declared here. startDropsStoredIndexOutsideLibrary
// has to stay first: it looks at the index the manager starts with, and cleanup sets that index to
// -1 after every test.
class TstWaterMarkDataManage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The library and its file.
    void startDropsStoredIndexOutsideLibrary();
    void defaultsNameTheLibraryPicture();
    void loadReadsFileShapes_data();
    void loadReadsFileShapes();
    void numberListsKeepDefaultsWhenShort_data();
    void numberListsKeepDefaultsWhenShort();
    void saveAndLoadRoundTrip();
    void equalityIgnoresTextPicturePath();
    void freePicturePathCountsUp();
    void removeDeletesOnlyLibraryPictures_data();
    void removeDeletesOnlyLibraryPictures();
    void saveKeepsOldFileOnEmptyListOrFailedWrite();

    // Placement and the hand-over to the engine.
    void itemIsPlacedInFrame_data();
    void itemIsPlacedInFrame();
    void recordingGetsPlacedPicture_data();
    void recordingGetsPlacedPicture();
    void noWatermarkSwitchesEngineOff_data();
    void noWatermarkSwitchesEngineOff();
    void indexPastLibraryBurnsDefaultPicture();
    void cachePictureIsUsedAsFound();
    void twoLineTextIsWiderLineByBothHeights();
    void textPictureHoldsTheWholeText_data();
    void textPictureHoldsTheWholeText();
    void popupGoesBesideRectangle_data();
    void popupGoesBesideRectangle();
    void watermarkNames();
    void hostileLibraryEntries_data();
    void hostileLibraryEntries();
    void textPicturesStayOutOfOtherUsersReach_data();
    void textPicturesStayOutOfOtherUsersReach();

    // Effects.
    void plainRecordIsCopiedWithoutThread();
    void halfOpacityHalvesAlpha();
    void shadowGrowsPictureByOffsetsAndBlur();
    void unreadablePictureLeavesNoCache();
    void waitBoxTexts_data();
    void waitBoxTexts();
    void waitBoxWithoutMovieKeepsEmptyMessage();
    void editedPictureIsSavedBehindWaitBox();
    void renderOnCallingThreadNeverOverwritesSource();

private:
    // Holds the settings file and the pictures that stand for the user's own files. It lasts for
    // the whole run, so files written by one row are still there for the next.
    QTemporaryDir m_work;
    // Filled by the answerer that init installs, one text for each ProgressDialog that is run.
    QStringList m_waitBoxTexts;
    QStringList m_messages;
};

// Must not call manager(): the settings path and the stored index have to be in place before the
// first call makes it.
void TstWaterMarkDataManage::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath("settings.ini"));
    // Read once, when the manager is made: an index past the two default records.
    RySettings::setApplicationParam("WatermarkIndex", 7);
}

void TstWaterMarkDataManage::init()
{
    // Drops the calls of the previous row, so that a test can demand exactly one SetWatermark
    // call.
    FakeEngine::instance().reset();
    m_waitBoxTexts.clear();
    m_messages.clear();
    // Wait boxes run for real; the answerer only notes what they said. Message boxes are noted and
    // closed.
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        // Without an answer the message box would wait for a user and block the test.
        if (request.kind == RyModalRequest::MessageBox) {
            m_messages << request.text;
            return RyModalAnswer { QDialogButtonBox::Ok, {}, {} };
        }
        if (request.dialogClass == "ProgressDialog")
            m_waitBoxTexts << request.text;
        return std::nullopt;
    });
}

// Runs after a failed test as well, so it also undoes what a test would have undone itself further
// down, such as the replaced file committer.
void TstWaterMarkDataManage::cleanup()
{
    RyModalAnswerer::clearAnswerer();
    WaterMarkDataManage::setFileCommitter(nullptr);
    // makeWaterMark takes an existing cache picture as it is, so one left here would decide the
    // result of the next test.
    QFile::remove(WaterMarkDataManage::cachePicturePath());
    QFile::remove(libraryFile());
    // The defaults are loaded into an emptied list, which gives the next test exactly the two
    // default records.
    manager()->m_lstWaterMarkData.clear();
    manager()->onLoadDefultWaterMarkData();
    manager()->m_nCurIndex = -1;
}

void TstWaterMarkDataManage::startDropsStoredIndexOutsideLibrary()
{
    // This is the first call of manager() and so the one that makes it. The setting below is read
    // afterwards because dropping the index also rewrites it: the stored 7 lies past two records
    // and becomes -1 in both places.
    QCOMPARE(manager()->m_nCurIndex, -1);
    QCOMPARE(RySettings::applicationParam("WatermarkIndex").toInt(), -1);
}

void TstWaterMarkDataManage::defaultsNameTheLibraryPicture()
{
    const QList<WaterMarkData>& library = manager()->m_lstWaterMarkData;
    QCOMPARE(library.size(), 2);
    QCOMPARE(library[0].m_strWaterMarkName, QString("Default Picture Watermark"));
    QVERIFY(library[0].m_bPic);
    QCOMPARE(library[1].m_strWaterMarkName, QString("Default Text Watermark"));
    QVERIFY(!library[1].m_bPic);
    QCOMPARE(library[1].m_strWatermarkText, QString("VuviroVudorave"));
    QCOMPARE(library[1].m_font.pointSize(), 24);
    // The default text has no colour of its own. Saving writes such a colour as black, which
    // saveAndLoadRoundTrip checks.
    QVERIFY(!library[1].m_clrTextWatermark.isValid());
    const QString picture = WaterMarkDataManage::getWaterMarkPngSavePath(true, "WaterMark", "png");
    QCOMPARE(picture, libraryFolder() + "/WaterMark.png");
    // The text record names the picture as well. renderOnCallingThreadNeverOverwritesSource
    // depends on that.
    for (const WaterMarkData& data : library)
        QCOMPARE(data.m_strWaterMarkPath, picture);
    // Compared byte by byte, so the library's picture has to be a plain copy and not one decoded
    // and saved again.
    QCOMPARE(testfiles::readFile(picture), testfiles::readFile(WaterMarkDataManage::resourcePicturePath()));
    // The copy belongs to the library: it can be replaced like any of its files.
    QVERIFY(QFileInfo(picture).permissions() & QFileDevice::WriteOwner);
}

// A document that parses but has no usable "WaterMark" array counts as loaded with no records.
// False is kept for a file that cannot be read or parsed.
void TstWaterMarkDataManage::loadReadsFileShapes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("records");
    QTest::newRow("no WaterMark key") << QByteArray(R"({"Other": []})") << true << 0;
    QTest::newRow("WaterMark not an array") << QByteArray(R"({"WaterMark": {"m_bPic": true}})") << true << 0;
    QTest::newRow("empty array") << QByteArray(R"({"WaterMark": []})") << true << 0;
    QTest::newRow("two records") << QByteArray(R"({"WaterMark": [{}, {"m_bPic": true}]})") << true << 2;
    // The length of 27 is 19 bytes of JSON, the NUL and 7 bytes of garbage. Without it the array
    // would end at the NUL and the row would test nothing.
    QTest::newRow("text ends at a NUL") << QByteArray("{\"WaterMark\": [{}]}\0garbage", 27) << true << 1;
    QTest::newRow("malformed") << QByteArray(R"({"WaterMark": [)") << false << 0;
    // Empty content makes the test write no file at all.
    QTest::newRow("missing") << QByteArray() << false << 0;
    QTest::newRow("unreadable") << QByteArray("directory") << false << 0;
}

void TstWaterMarkDataManage::loadReadsFileShapes()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QFETCH(int, records);
    // The word "directory" is a marker: a folder is made at the file's path, which exists but
    // cannot be read as a file.
    if (content == "directory")
        QVERIFY(QDir().mkpath(libraryFile()));
    else if (!content.isEmpty())
        testfiles::writeFile(libraryFile(), content);
    // Emptied first, so the size below counts what this load brought in and not the default
    // records.
    manager()->m_lstWaterMarkData.clear();
    QCOMPARE(manager()->loadWaterMarkDataFile(), loaded);
    QCOMPARE(manager()->m_lstWaterMarkData.size(), records);
    // Needed for the "unreadable" row, since QFile::remove in cleanup does not delete a folder.
    QDir(libraryFile()).removeRecursively();
}

// A list with too few numbers is dropped as a whole and the default stays, so "10;20;" does not
// become the first two margins. Numbers past the needed ones are ignored, and a part that is no
// number counts as 0.
void TstWaterMarkDataManage::numberListsKeepDefaultsWhenShort_data()
{
    QTest::addColumn<QString>("margins");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QList<int>>("expectedMargins");
    QTest::addColumn<QSize>("expectedSize");
    QTest::newRow("short lists") << "10;20;"
                                 << "320" << QList<int> { -1, 60, 60, -1 } << QSize();
    QTest::newRow("long lists") << "10;20;30;40;50;"
                                << "320;240;%3;%4;" << QList<int> { 10, 20, 30, 40 } << QSize(320, 240);
    QTest::newRow("no numbers") << "a;20;b;40;"
                                << "x;y;" << QList<int> { 0, 20, 0, 40 } << QSize(0, 0);
}

void TstWaterMarkDataManage::numberListsKeepDefaultsWhenShort()
{
    QFETCH(QString, margins);
    QFETCH(QString, size);
    QFETCH(QList<int>, expectedMargins);
    QFETCH(QSize, expectedSize);
    // Written by hand because the manager itself saves complete lists. The name is there to show
    // that a bad list does not cost the record its other fields.
    const QJsonObject record { { "m_lstMargin", margins }, { "m_ItemSize", size }, { "m_strWaterMarkName", "x" } };
    testfiles::writeFile(libraryFile(), QJsonDocument(QJsonObject { { "WaterMark", QJsonArray { record } } }).toJson());
    manager()->m_lstWaterMarkData.clear();
    QVERIFY(manager()->loadWaterMarkDataFile());
    QCOMPARE(manager()->m_lstWaterMarkData.size(), 1);
    QCOMPARE(manager()->m_lstWaterMarkData[0].m_lstMargin, expectedMargins);
    QCOMPARE(manager()->m_lstWaterMarkData[0].m_ItemSize, expectedSize);
    QCOMPARE(manager()->m_lstWaterMarkData[0].m_strWaterMarkName, QString("x"));
}

void TstWaterMarkDataManage::saveAndLoadRoundTrip()
{
    WaterMarkData text;
    text.m_bPic = false;
    text.m_strWaterMarkName = "Studio";
    text.m_strWatermarkText = "Line one\nLine two";
    text.m_lstMargin = { 5, -1, -1, 7 };
    text.m_ItemSize = QSize(320, 240);
    // 63 lies between medium and bold. The file keeps a bold flag and no weight, so the font comes
    // back with 75.
    text.m_font.setWeight(63);
    text.m_font.setItalic(true);
    text.m_font.setUnderline(true);
    text.m_font.setPointSize(31);
    // The alpha of 90 is lost on purpose of the comparison below: 10, 200, 30 are stored as
    // "#0ac81e", and the colour returns opaque.
    text.m_clrTextWatermark = QColor(10, 200, 30, 90);
    text.m_nOpacity = 40;
    text.m_shadowParam = { true, QColor(1, 2, 3, 100), 4, 5, 6 };
    WaterMarkData plain;
    plain.m_strWaterMarkName = "Logo";
    manager()->m_lstWaterMarkData = { text, plain };
    QVERIFY(manager()->saveWaterMarkDataFile());

    const QJsonArray stored = storedRecords();
    QCOMPARE(stored.size(), 2);
    const QJsonObject first = stored[0].toObject();
    QCOMPARE(first.value("m_lstMargin").toString(), QString("5;-1;-1;7;"));
    // The markers "%3;%4;" are part of the stored text. Loading uses the two numbers before them,
    // as the "long lists" row shows.
    QCOMPARE(first.value("m_ItemSize").toString(), QString("320;240;%3;%4;"));
    QCOMPARE(first.value("font_Bold").toBool(), true);
    QCOMPARE(first.value("m_clrTextWatermark").toString(), QString("#0ac81e"));
    QCOMPARE(first.value("m_clrShadow").toString(), QString("#010203"));
    const QJsonObject second = stored[1].toObject();
    // An unset size is stored as -1;-1 and loads as an invalid QSize again.
    QCOMPARE(second.value("m_ItemSize").toString(), QString("-1;-1;%3;%4;"));
    QCOMPARE(second.value("m_lstMargin").toString(), QString("-1;60;60;-1;"));
    // QColor::name of an invalid colour is "#000000", which is why an unset colour cannot be told
    // from black after loading.
    QCOMPARE(second.value("m_clrTextWatermark").toString(), QString("#000000"));

    manager()->m_lstWaterMarkData.clear();
    QVERIFY(manager()->loadWaterMarkDataFile());
    QCOMPARE(manager()->m_lstWaterMarkData.size(), 2);
    const WaterMarkData loaded = manager()->m_lstWaterMarkData[0];
    QCOMPARE(loaded.m_strWatermarkText, text.m_strWatermarkText);
    QCOMPARE(loaded.m_lstMargin, text.m_lstMargin);
    QCOMPARE(loaded.m_ItemSize, text.m_ItemSize);
    QCOMPARE(loaded.m_font.weight(), 75);
    QVERIFY(loaded.m_font.italic());
    QVERIFY(loaded.m_font.underline());
    QCOMPARE(loaded.m_font.pointSize(), 31);
    QCOMPARE(loaded.m_clrTextWatermark, QColor(10, 200, 30));
    QCOMPARE(loaded.m_nOpacity, 40);
    QCOMPARE(loaded.m_shadowParam.m_clrShadow, QColor(1, 2, 3));
    QCOMPARE(loaded.m_shadowParam.m_OffsetX, 4);
    QCOMPARE(loaded.m_shadowParam.m_OffsetY, 5);
    QCOMPARE(loaded.m_shadowParam.m_Blur, 6);
    // An unset text colour is stored black.
    plain.m_clrTextWatermark = Qt::black;
    QVERIFY(manager()->m_lstWaterMarkData[1] == plain);
}

// A picture record is defined by its file, so the path counts. A text record's picture is rendered
// from the text, so two records with different paths are still equal once m_bPic is off.
void TstWaterMarkDataManage::equalityIgnoresTextPicturePath()
{
    WaterMarkData first;
    WaterMarkData second;
    first.m_strWaterMarkPath = "/tmp/a.png";
    second.m_strWaterMarkPath = "/tmp/b.png";
    QVERIFY(first != second);
    first.m_bPic = second.m_bPic = false;
    QVERIFY(first == second);
    second.m_nOpacity = 99;
    QVERIFY(first != second);
    // Put back first, so that the blur alone makes the difference below.
    second.m_nOpacity = first.m_nOpacity;
    second.m_shadowParam.m_Blur = 3;
    QVERIFY(first != second);
}

void TstWaterMarkDataManage::freePicturePathCountsUp()
{
    const QString folder = libraryFolder();
    testfiles::writeFile(folder + "/logo.png", "a");
    testfiles::writeFile(folder + "/logo1.png", "b");
    // With false the name must be free: logo.png and logo1.png are taken, so the result is
    // logo2.png. With true the plain name is returned although the file exists.
    QCOMPARE(WaterMarkDataManage::getWaterMarkPngSavePath(false, "logo", "png"), folder + "/logo2.png");
    QCOMPARE(WaterMarkDataManage::getWaterMarkPngSavePath(true, "logo", "png"), folder + "/logo.png");
    // cleanup does not know these files, and they would change the count for a later test.
    QFile::remove(folder + "/logo.png");
    QFile::remove(folder + "/logo1.png");
}

void TstWaterMarkDataManage::removeDeletesOnlyLibraryPictures_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("library picture") << "library" << true;
    QTest::newRow("default picture") << "default" << false;
    QTest::newRow("resource picture") << "resource" << false;
    QTest::newRow("user's own picture") << "outside" << false;
    QTest::newRow("library path leading outside") << "dotdot" << false;
    QTest::newRow("link in library to user's picture") << "link" << false;
}

// Removal may delete a file only if it is a real file of the library folder and not the default
// picture. The user's picture and the default picture have to survive every row.
void TstWaterMarkDataManage::removeDeletesOnlyLibraryPictures()
{
    QFETCH(QString, where);
    QFETCH(bool, deleted);
    const QString library = libraryFolder();
    const QString outside = m_work.filePath("mine.png");
    testfiles::writeFile(outside, "user");
    testfiles::writeFile(library + "/imported.png", "copy");
    // The "dotdot" path begins with the library folder's own text but climbs out of it to
    // mine.png. Comparing the beginning of the path would take it for a library picture.
    QString path;
    if (where == "library")
        path = library + "/imported.png";
    else if (where == "default")
        path = library + "/WaterMark.png";
    else if (where == "resource")
        path = WaterMarkDataManage::resourcePicturePath();
    else if (where == "outside")
        path = outside;
    else if (where == "dotdot")
        path = library + "/" + QDir(library).relativeFilePath(outside);
    else {
        path = library + "/link.png";
        // QFile::link fails if something already stands at the path.
        QFile::remove(path);
        QVERIFY(QFile::link(outside, path));
    }
    QVERIFY(QFile::exists(path));
    WaterMarkDataManage::removeWaterMarkPngPath(path);
    // QFile::exists follows links, so for the "link" row this is true only while the link and the
    // picture behind it are both there.
    QCOMPARE(!QFile::exists(path), deleted);
    QVERIFY(QFile::exists(outside));
    QVERIFY(QFile::exists(library + "/WaterMark.png"));
    // The library folder is shared by the tests and cleanup leaves its pictures alone, so the test
    // removes its own.
    QFile::remove(library + "/link.png");
    QFile::remove(library + "/imported.png");
}

void TstWaterMarkDataManage::saveKeepsOldFileOnEmptyListOrFailedWrite()
{
    // Puts a known file in place, so that the two refused saves below have something to spoil.
    QVERIFY(manager()->saveWaterMarkDataFile());
    const QByteArray old = testfiles::readFile(libraryFile());
    QVERIFY(!old.isEmpty());

    const QList<WaterMarkData> library = manager()->m_lstWaterMarkData;
    manager()->m_lstWaterMarkData.clear();
    // An empty list is refused, so the stored records are not replaced by nothing.
    QVERIFY(!manager()->saveWaterMarkDataFile());
    QCOMPARE(testfiles::readFile(libraryFile()), old);

    manager()->m_lstWaterMarkData = library;
    manager()->m_lstWaterMarkData[0].m_strWaterMarkName = "Renamed";
    // Stands in for a commit that fails, for example on a full disk. The QSaveFile is left
    // uncommitted and discards what was written to it.
    WaterMarkDataManage::setFileCommitter([](QSaveFile&) { return false; });
    QVERIFY(!manager()->saveWaterMarkDataFile());
    QCOMPARE(testfiles::readFile(libraryFile()), old);
    // QSaveFile writes to a temporary file named after the target with a suffix, so one left
    // behind would match the pattern and show up here.
    QCOMPARE(QDir(libraryFolder()).entryList({ "WaterMark.json*" }, QDir::Files), QStringList { "WaterMark.json" });

    // Null brings the real commit back. The same data now saves, which shows that the failure left
    // the manager usable.
    WaterMarkDataManage::setFileCommitter(nullptr);
    QVERIFY(manager()->saveWaterMarkDataFile());
    QCOMPARE(storedRecords()[0].toObject().value("m_strWaterMarkName").toString(), QString("Renamed"));
}

// The margins are top, right, bottom, left. A margin of -1 is not set, and a direction with both
// of its margins at -1 is centred.
void TstWaterMarkDataManage::itemIsPlacedInFrame_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QList<int>>("margins");
    QTest::addColumn<QSize>("itemSize");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("expected");
    const QList<int> bottomRight { -1, 60, 60, -1 };
    const QList<int> free { -1, -1, -1, -1 };
    // The record's size of 200 x 100 beats the picture's 10 x 10. The last column is 1920 - 60 =
    // 1860, so x = 1860 - 200 + 1 = 1661, and y = 1020 - 100 + 1 = 921.
    QTest::newRow("bottom right, fixed size")
        << QSize(1920, 1080) << bottomRight << QSize(200, 100) << QSize(10, 10) << QRect(1661, 921, 200, 100);
    // The frame's centre is (959, 539) in whole pixels. Half of 201 x 100, rounded down, is 100
    // and 50, which gives (859, 489).
    QTest::newRow("centred, odd width") << QSize(1920, 1080) << free << QSize() << QSize(201, 100)
                                        << QRect(859, 489, 201, 100);
    // 80 % of the frame is 512 x 384. The picture keeps its 2:1 shape and becomes 512 x 256, then
    // x = 580 - 512 + 1 = 69 and y = 420 - 256 + 1 = 165.
    QTest::newRow("too large shrinks into 80 %")
        << QSize(640, 480) << bottomRight << QSize() << QSize(1000, 500) << QRect(69, 165, 512, 256);
    QTest::newRow("top and left margins")
        << QSize(1920, 1080) << QList<int> { 10, -1, -1, 20 } << QSize() << QSize(100, 50) << QRect(20, 10, 100, 50);
    // The free height is 1080 - 100 = 980, so a top margin of 1000 is cut to 980 and the picture
    // ends at the frame's lower edge.
    QTest::newRow("top margin past the free height")
        << QSize(1920, 1080) << QList<int> { 1000, -1, -1, 0 } << QSize() << QSize(100, 100) << QRect(0, 980, 100, 100);
    // The top margin of -2 turns vertical centring off although the bottom one is -1, so y stays
    // 0. Horizontally both are -1, and x is centred at 859.
    QTest::newRow("-2 is no margin and no centring")
        << QSize(1920, 1080) << QList<int> { -2, -1, -1, -1 } << QSize() << QSize(200, 100) << QRect(859, 0, 200, 100);
    // The margin is cut to the free width of 1820. The last column is then 1920 - 1820 = 100, and
    // x = 100 - 100 + 1 = 1, not 0.
    QTest::newRow("right margin past the free width") << QSize(1920, 1080) << QList<int> { -1, 1900, -1, -1 } << QSize()
                                                      << QSize(100, 100) << QRect(1, 489, 100, 100);
}

void TstWaterMarkDataManage::itemIsPlacedInFrame()
{
    QFETCH(QSize, frame);
    QFETCH(QList<int>, margins);
    QFETCH(QSize, itemSize);
    QFETCH(QSize, picture);
    QFETCH(QRect, expected);
    WaterMarkData data;
    data.m_lstMargin = margins;
    data.m_ItemSize = itemSize;
    // The picture's own size is used where the record has none, that is, where m_ItemSize is an
    // invalid QSize.
    const QRect placed = WaterMarkDataManage::onCalculationRect(QRect(QPoint(), frame), picture, &data);
    QCOMPARE(placed, expected);
    // The last row and column of the frame are still inside it.
    QVERIFY(QRect(QPoint(), frame).contains(placed));
}

void TstWaterMarkDataManage::recordingGetsPlacedPicture_data()
{
    QTest::addColumn<QSize>("recording");
    QTest::addColumn<QRect>("placed");
    // The engine's rectangle is in the recording's own pixels. For 5120 x 2880 the factor is 4/3
    // and each value is rounded: 3581 becomes 4775, 2001 becomes 2668, 200 becomes 267 and 100
    // becomes 133.
    QTest::addColumn<QRect>("handedOver");
    QTest::newRow("full HD") << QSize(1920, 1080) << QRect(1661, 921, 200, 100) << QRect(1661, 921, 200, 100);
    QTest::newRow("4K is not reduced") << QSize(3840, 2160) << QRect(3581, 2001, 200, 100)
                                       << QRect(3581, 2001, 200, 100);
    // Placed in a 3840x2160 frame, then scaled back up by 5120 / 3840.
    QTest::newRow("5K is placed in a 4K frame")
        << QSize(5120, 2880) << QRect(3581, 2001, 200, 100) << QRect(4775, 2668, 267, 133);
}

void TstWaterMarkDataManage::recordingGetsPlacedPicture()
{
    QFETCH(QSize, recording);
    QFETCH(QRect, placed);
    QFETCH(QRect, handedOver);
    WaterMarkData data = pictureRecord(writePicture(m_work.filePath("logo.png"), QSize(40, 20)));
    data.m_ItemSize = QSize(200, 100);
    manager()->m_lstWaterMarkData = { data };
    manager()->m_nCurIndex = 0;

    QRect rect;
    // makeWaterMark works out the file and the rectangle without an engine call, so the single
    // call counted below comes from useWaterMark.
    QCOMPARE(manager()->makeWaterMark(recording, rect), WaterMarkDataManage::cachePicturePath());
    QCOMPARE(rect, placed);
    QVERIFY(manager()->useWaterMark(recording));
    const QList<EngineCall> calls = FakeEngine::instance().calls("SetWatermark");
    QCOMPARE(calls.size(), 1);
    const QVariantList& args = calls[0].args;
    QCOMPARE(args[0].toString(), WaterMarkDataManage::cachePicturePath());
    QCOMPARE(QRect(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt()), handedOver);
    // The file keeps the picture's own 40 x 20. The enlargement to 200 x 100 is carried by the
    // rectangle alone.
    QCOMPARE(QImage(WaterMarkDataManage::cachePicturePath()).size(), QSize(40, 20));
}

void TstWaterMarkDataManage::noWatermarkSwitchesEngineOff_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("pictureMissing");
    QTest::newRow("none chosen") << -1 << false;
    QTest::newRow("stored below -1") << -3 << false;
    QTest::newRow("picture file gone") << 0 << true;
}

void TstWaterMarkDataManage::noWatermarkSwitchesEngineOff()
{
    QFETCH(int, index);
    QFETCH(bool, pictureMissing);
    // The index is valid in this row, so the missing file is what stops the watermark.
    if (pictureMissing)
        manager()->m_lstWaterMarkData = { pictureRecord(m_work.filePath("gone.png")) };
    manager()->m_nCurIndex = index;
    QVERIFY(!manager()->useWaterMark(QSize(1920, 1080)));
    const QList<EngineCall> calls = FakeEngine::instance().calls("SetWatermark");
    QCOMPARE(calls.size(), 1);
    // The engine is called even without a watermark. The empty path and zero rectangle are what
    // switch it off, so leaving the call out would not be the same.
    QCOMPARE(calls[0].args, (QVariantList { QString(), 0, 0, 0, 0 }));
    QVERIFY(!QFile::exists(WaterMarkDataManage::cachePicturePath()));
}

void TstWaterMarkDataManage::indexPastLibraryBurnsDefaultPicture()
{
    manager()->m_lstWaterMarkData = { pictureRecord(writePicture(m_work.filePath("a.png"), QSize(5, 5))) };
    // One record and index 1: the first position past the end. Unlike a negative index this does
    // not switch the watermark off but burns in the picture from the resources.
    manager()->m_nCurIndex = 1;
    QVERIFY(manager()->useWaterMark(QSize(1920, 1080)));
    QCOMPARE(testfiles::readFile(WaterMarkDataManage::cachePicturePath()),
        testfiles::readFile(WaterMarkDataManage::resourcePicturePath()));
}

void TstWaterMarkDataManage::cachePictureIsUsedAsFound()
{
    // Colour and size differ from the record's picture, so the result tells which of the two was
    // used.
    QVERIFY(!writePicture(WaterMarkDataManage::cachePicturePath(), QSize(30, 10), Qt::blue).isEmpty());
    manager()->m_lstWaterMarkData = { pictureRecord(writePicture(m_work.filePath("big.png"), QSize(300, 100))) };
    manager()->m_nCurIndex = 0;
    QRect rect;
    QVERIFY(!manager()->makeWaterMark(QSize(1920, 1080), rect).isEmpty());
    QCOMPARE(rect.size(), QSize(30, 10));
    QCOMPARE(QImage(WaterMarkDataManage::cachePicturePath()).pixelColor(0, 0), QColor(Qt::blue));

    // Only an explicit re-render follows the record.
    manager()->saveCurWaterMarkEditImg(0);
    QCOMPARE(QImage(WaterMarkDataManage::cachePicturePath()).size(), QSize(300, 100));
}

void TstWaterMarkDataManage::twoLineTextIsWiderLineByBothHeights()
{
    // QImage reads the file when it is constructed, so a later render to the same path does not
    // change a picture returned earlier.
    auto rendered = [](const QString& text) {
        WaterMarkData data;
        data.m_bPic = false;
        data.m_strWatermarkText = text;
        data.m_clrTextWatermark = Qt::white;
        WaterMarkDataManage::instance()->generateTextMarkFile(&data);
        return QImage(data.m_strWaterMarkPath);
    };
    const QImage shortLine = rendered("Hi");
    const QImage longLine = rendered("A longer line");
    // The second line is the wider one, so a width taken from the first line would fail.
    const QImage both = rendered("Hi\nA longer line");
    QVERIFY(!shortLine.isNull() && !longLine.isNull() && !both.isNull());
    QVERIFY(longLine.width() > shortLine.width());
    QCOMPARE(both.width(), longLine.width());
    // The lines are stacked without extra space, so the heights add up exactly.
    QCOMPARE(both.height(), shortLine.height() + longLine.height());
    // Transparent around the letters, opaque on them.
    QCOMPARE(both.pixelColor(0, 0).alpha(), 0);
    // Smoothed letter edges are partly transparent, so the search is for a single pixel of full
    // white and stops at the first one.
    bool opaque = false;
    for (int y = 0; y < both.height() && !opaque; ++y)
        for (int x = 0; x < both.width() && !opaque; ++x)
            opaque = both.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(opaque);
    QVERIFY(WaterMarkDataManage::isTextMarkFilePath(WaterMarkDataManage::getTextMarkFilePath("textmarkfile")));
}

void TstWaterMarkDataManage::textPictureHoldsTheWholeText_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<QList<int>>("margins");
    // -2 marks the sides that have no margin, so nothing is centred in the rows that name a
    // corner.
    const QList<int> bottomRight { -2, 10, 10, -2 };
    const QList<int> topLeft { 10, -2, -2, 10 };
    QFont italic("DejaVu Serif", 24);
    // Slanted letters can reach past their advance width, which a picture sized by advance alone
    // would cut off.
    italic.setItalic(true);
    QFont bold("DejaVu Sans Mono", 36);
    bold.setBold(true);
    QTest::newRow("sans 9, bottom right") << QFont("DejaVu Sans", 9) << false << bottomRight;
    QTest::newRow("sans 48, shadow, bottom right") << QFont("DejaVu Sans", 48) << true << bottomRight;
    QTest::newRow("serif italic 24, shadow, top left") << italic << true << topLeft;
    QTest::newRow("mono bold 36, centred") << bold << false << QList<int> { -1, -1, -1, -1 };
}

// The text picture shows in the manager's preview; with its effects it is what the engine burns
// in. Both hold every letter's ink, and the shadow is not cut at the picture's edge.
void TstWaterMarkDataManage::textPictureHoldsTheWholeText()
{
    QFETCH(QFont, font);
    QFETCH(bool, shadow);
    QFETCH(QList<int>, margins);
    const QString text = QStringLiteral("My Channel");
    WaterMarkData data;
    data.m_bPic = false;
    data.m_strWatermarkText = text;
    data.m_font = font;
    data.m_clrTextWatermark = Qt::white;
    data.m_lstMargin = margins;
    data.m_shadowParam.m_bShadow = shadow;
    data.m_shadowParam.m_OffsetX = 4;
    data.m_shadowParam.m_OffsetY = 3;
    data.m_shadowParam.m_Blur = 6;
    data.m_shadowParam.m_clrShadow = Qt::black;

    // Measured on a canvas of the test's own, so the expected size does not come from the code
    // being tested.
    const QRect ink = inkOf(text, font);
    manager()->generateTextMarkFile(&data);
    const QImage preview(data.m_strWaterMarkPath);
    QVERIFY(!preview.isNull());
    QVERIFY(preview.width() >= QFontMetrics(font).horizontalAdvance(text));
    // Sizes are compared and not positions, because the letters start at (100, 100) on the test's
    // canvas and elsewhere in the preview.
    QCOMPARE(inkBox(preview).size(), ink.size());
    // The last letter is there: without it the picture's ink ends sooner.
    QVERIFY(inkOf(QStringLiteral("My Channe"), font).width() < ink.width());

    manager()->m_lstWaterMarkData = { data };
    manager()->m_nCurIndex = 0;
    QVERIFY(manager()->useWaterMark(QSize(1920, 1080)));
    // value() yields an empty default if there was no call, so a missing one fails at the null
    // check below instead of reading past the list.
    const QVariantList args = FakeEngine::instance().calls("SetWatermark").value(0).args;
    const QImage burnt(args.value(0).toString());
    QVERIFY(!burnt.isNull());
    // With a shadow the expected ink is the preview redrawn with 50 pixels of room, so a shadow
    // cut at the burnt picture's edge comes out smaller and fails.
    QCOMPARE(inkBox(burnt).size(), shadow ? inkBox(withRoomyShadow(preview, data.m_shadowParam)).size() : ink.size());
    // Placed whole, unscaled, inside the recording.
    const QRect placed(args.value(1).toInt(), args.value(2).toInt(), args.value(3).toInt(), args.value(4).toInt());
    QCOMPARE(placed.size(), burnt.size());
    QVERIFY(QRect(0, 0, 1920, 1080).contains(placed));
}

void TstWaterMarkDataManage::popupGoesBesideRectangle_data()
{
    QTest::addColumn<QPoint>("anchorAt");
    QTest::addColumn<QPoint>("expected");
    // The positions are counted from the screen's far edges, so the rows hold for any screen with
    // enough room.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The anchor is 40x20, the popup 200x100.
    QTest::newRow("below, left-aligned") << QPoint(10, 10) << QPoint(10, 30);
    // Below the anchor 30 pixels are left for a popup of 100. It goes above instead, at height -
    // 50 - 100.
    QTest::newRow("above, left-aligned") << QPoint(10, screen.height() - 50) << QPoint(10, screen.height() - 150);
    QTest::newRow("below, right-aligned")
        << QPoint(screen.width() - 100, 10) << QPoint(screen.width() - 100 + 40 - 200, 30);
    QTest::newRow("above, right-aligned") << QPoint(screen.width() - 100, screen.height() - 50)
                                          << QPoint(screen.width() - 100 + 40 - 200, screen.height() - 150);
}

void TstWaterMarkDataManage::popupGoesBesideRectangle()
{
    QFETCH(QPoint, anchorAt);
    QFETCH(QPoint, expected);
    // Without a frame the geometry set below is also where the anchor's contents start.
    QWidget anchor(nullptr, Qt::FramelessWindowHint);
    anchor.setGeometry(QRect(anchorAt, QSize(40, 20)));
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(200, 100);
    WaterMarkDataManage::setPosShowDlg(&popup, &anchor, anchor.rect());
    QCOMPARE(popup.geometry(), QRect(expected, QSize(200, 100)));

    // A null anchor and a rectangle with its corners swapped must both leave the popup where it
    // is. From (10, 10) to (5, 5) the width is 5 - 10 + 1 = -4, which makes the rectangle invalid.
    const QRect before = popup.geometry();
    WaterMarkDataManage::setPosShowDlg(&popup, nullptr, anchor.rect());
    WaterMarkDataManage::setPosShowDlg(&popup, &anchor, QRect(QPoint(10, 10), QPoint(5, 5)));
    QCOMPARE(popup.geometry(), before);
}

void TstWaterMarkDataManage::watermarkNames()
{
    QCOMPARE(manager()->getWatermarkName(0), QString("Default Picture Watermark"));
    QCOMPARE(manager()->getWatermarkName(-1), QString("No Watermark"));
    // 2 is the first index past the two default records.
    QCOMPARE(manager()->getWatermarkName(2), QString("No Watermark"));
}

// The library is a file that anyone can edit, so loading has to bring its numbers into range, and
// rendering has to cope with whatever picture it names. The sizes show which limits were applied.
void TstWaterMarkDataManage::hostileLibraryEntries_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("burnedSize"); // of the picture handed to the engine; invalid: none
    QTest::addColumn<bool>("warned");
    const QString logo = "logo.png"; // 40x20
    const QJsonObject huge { { "m_lstMargin", "2147483647;2147483647;2147483647;2147483647;" },
        { "m_ItemSize", "2147483647;2147483647;%3;%4;" }, { "m_bShadow", true }, { "m_OffsetX", 2147483647 },
        { "m_OffsetY", 2147483647 }, { "m_Blur", 2147483647 }, { "m_nOpacity", 2147483647 },
        { "font_PointSize", 2147483647 } };
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    const QJsonObject negative { { "m_lstMargin", "-2147483648;-2147483648;-7;-2147483648;" },
        { "m_ItemSize", "-2147483648;-5;%3;%4;" }, { "m_bShadow", true }, { "m_OffsetX", -2147483647 - 1 },
        { "m_OffsetY", -2147483647 - 1 }, { "m_Blur", -2147483647 - 1 }, { "m_nOpacity", -2147483647 - 1 } };
    // A shadow no further than the picture itself plus the largest blur, on every side.
    QTest::newRow("huge numbers") << huge << logo << QSize(40 + 2 * 70, 20 + 2 * 50) << false;
    // Each offset is limited to the picture's own size and the blur to 0, so 40 and 20 are added
    // on every side: 120 x 60. The huge row also gets the largest blur, 30, which makes 180 x 120.
    QTest::newRow("negative numbers") << negative << logo << QSize(40 + 2 * 40, 20 + 2 * 20) << false;
    // Without effects, so that a picture that fits would be handed over as it is.
    const QJsonObject plain { { "m_nOpacity", 100 } };
    QTest::newRow("huge picture") << plain << "huge.png" << QSize() << true;
    // 5000 x 2500 is reduced by 3840 / 5000 = 0.768 to 3840 x 1920.
    QTest::newRow("large picture is read scaled") << plain << "large.png" << QSize(3840, 1920) << false;
    QTest::newRow("missing picture") << plain << "missing.png" << QSize() << false;
    QTest::newRow("garbage picture") << plain << "garbage.png" << QSize() << false;
}

void TstWaterMarkDataManage::hostileLibraryEntries()
{
    QFETCH(QJsonObject, record);
    QFETCH(QString, picture);
    QFETCH(QSize, burnedSize);
    QFETCH(bool, warned);
    const QString path = m_work.filePath(picture);
    if (picture == "logo.png") {
        writePicture(path, QSize(40, 20));
    } else if (picture == "large.png") {
        writePicture(path, QSize(5000, 2500));
    } else if (picture == "huge.png" && !QFile::exists(path)) {
        // 20000x20000 takes 50 MB as one bit a pixel, but the full colour a recording needs 1.6 GB.
        QImage bits(20000, 20000, QImage::Format_Mono);
        bits.fill(0);
        QVERIFY(bits.save(path));
    } else if (picture == "garbage.png") {
        // Starts much like a PNG but has no valid header, so the name and the first letters
        // promise a picture that cannot be decoded.
        testfiles::writeFile(path, "\x89PNG garbage");
    }
    // QFETCH made a local copy of the row's record, so these inserts do not reach the test table.
    record.insert("m_bPic", true);
    record.insert("m_strWaterMarkPath", path);
    testfiles::writeFile(libraryFile(), QJsonDocument(QJsonObject { { "WaterMark", QJsonArray { record } } }).toJson());
    manager()->m_lstWaterMarkData.clear();
    QVERIFY(manager()->loadWaterMarkDataFile());
    QCOMPARE(manager()->m_lstWaterMarkData.size(), 1);
    // Checked straight after loading, so the limits have to be applied there and not just where a
    // number is used.
    QVERIFY(numbersInRange(manager()->m_lstWaterMarkData[0]));

    manager()->m_nCurIndex = 0;
    const QSize recording(1920, 1080);
    QCOMPARE(manager()->useWaterMark(recording), burnedSize.isValid());
    const QList<EngineCall> calls = FakeEngine::instance().calls("SetWatermark");
    QCOMPARE(calls.size(), 1);
    const QVariantList& args = calls[0].args;
    if (burnedSize.isValid()) {
        // QImageReader takes the size from the file's header without decoding the whole picture.
        QCOMPARE(QImageReader(args[0].toString()).size(), burnedSize);
        QVERIFY(QRect(QPoint(), recording)
                    .contains(QRect(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt())));
    } else {
        QCOMPARE(args, (QVariantList { QString(), 0, 0, 0, 0 }));
    }
    // A picture that is too large is reported to the user. A missing or unreadable one is left out
    // without a message.
    QCOMPARE(m_messages.size(), int(warned));
    if (warned)
        QCOMPARE(m_messages[0],
            QString("The watermark picture \"%1\" is too large (20000 x 20000 pixels) and is left out. Please choose a "
                    "smaller picture in Watermark Management.")
                .arg(path));
}

void TstWaterMarkDataManage::textPicturesStayOutOfOtherUsersReach_data()
{
    // What another user did first at the place text pictures once went to: the temporary folder's
    // "SR/" and the product's GUID.
    QTest::addColumn<QString>("attack");
    QTest::newRow("link planted to a file of ours") << "link";
    QTest::newRow("folder taken by a file") << "file";
    QTest::newRow("folder made by them") << "folder";
}

// Lets a second user occupy the fixed folder name first, then renders a text picture. The picture
// has to end up in a folder that belongs to us and is closed to others, and nothing may be written
// through the planted link.
void TstWaterMarkDataManage::textPicturesStayOutOfOtherUsersReach()
{
    QFETCH(QString, attack);
    // Changing to another user's id needs root. For any other user the test is skipped, not
    // failed.
    if (::geteuid() != 0)
        QSKIP("acting as a second user needs root");
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("there is no user nobody to act as");
    // Copied at once, because getpwnam returns storage that a later lookup may overwrite.
    const uid_t otherUid = nobody->pw_uid;
    const gid_t otherGid = nobody->pw_gid;

    // A temporary folder every user may write in, as /tmp is.
    QTemporaryDir shared("/tmp/wm-shared-XXXXXX");
    QVERIFY(shared.isValid());
    // QTemporaryDir opens its folder to the owner alone, so the second user needs this. The
    // leading 1 is the sticky bit: others may add entries but not remove or rename ours.
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    // A file only we could make, such as a start-up entry in our own folders.
    QVERIFY(QDir().mkpath(m_work.filePath("autostart")));
    const QString target = m_work.filePath("autostart/planted.desktop");
    // The absence of this file is the proof at the end, so it must not exist beforehand.
    QFile::remove(target);
    // The paths are turned into plain bytes before the fork. The child of a process that may have
    // threads should not allocate or call into Qt, and so has ready strings for its system calls.
    const QByteArray sr = QFile::encodeName(shared.path() + "/SR");
    const QByteArray fixed = QFile::encodeName(shared.path() + "/SR/" + RyProductInfo::GUID(QString()));
    const QByteArray link = fixed + "/textmarkfile.png";
    const QByteArray linkTarget = QFile::encodeName(target);
    const QByteArray kind = attack.toLatin1();

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child leaves through _exit, which skips the exit handlers and buffered output it
    // inherited from the parent.
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (::setgid(otherGid) != 0 || ::setuid(otherUid) != 0)
            ::_exit(2);
        bool done = false;
        // A plain file at SR keeps any folder from being made there. In the other cases mkdir's
        // mode is cut by the umask, so chmod follows to open both folders to everyone.
        if (kind == "file")
            done = ::open(sr.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644) >= 0;
        else
            done = ::mkdir(sr.constData(), 0777) == 0 && ::chmod(sr.constData(), 0777) == 0
                && ::mkdir(fixed.constData(), 0777) == 0 && ::chmod(fixed.constData(), 0777) == 0
                && (kind != "link" || ::symlink(linkTarget.constData(), link.constData()) == 0);
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Exit code 2 means the user could not be changed and 1 that a step of the setup failed. In
    // both cases the rest would prove nothing.
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // QDir::tempPath follows TMPDIR, which makes the prepared folder the temporary one. Both
    // variables are restored before the folder is removed, as locals are destroyed in reverse
    // order.
    const ScopedEnvironment temporary("TMPDIR", QFile::encodeName(shared.path()));
    // Without this variable Qt's runtime location falls back to the temporary folder, so the
    // picture cannot simply land in a private runtime folder.
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QByteArray());
    WaterMarkData text;
    text.m_bPic = false;
    text.m_strWatermarkText = "Ours";
    text.m_clrTextWatermark = Qt::white;
    manager()->generateTextMarkFile(&text);

    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QImage(text.m_strWaterMarkPath).isNull());
    const QString folder = QFileInfo(text.m_strWaterMarkPath).absolutePath();
    QVERIFY(!folder.startsWith(shared.path() + "/SR"));
    struct stat info { };
    // lstat does not follow links, so a link in place of the folder fails the S_ISDIR check
    // instead of passing for what it points to.
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_uid, ::geteuid());
    // Full access for the owner and none for group or others.
    QCOMPARE(info.st_mode & 0777, mode_t(0700));

    // And the text is burned into a recording.
    manager()->m_lstWaterMarkData = { text };
    manager()->m_nCurIndex = 0;
    QVERIFY(manager()->useWaterMark(QSize(1920, 1080)));
    // Asked again because useWaterMark may write pictures of its own.
    QVERIFY(!QFileInfo::exists(target));
}

void TstWaterMarkDataManage::plainRecordIsCopiedWithoutThread()
{
    QWidget window;
    WaterMarkData data = pictureRecord(writePicture(m_work.filePath("plain.png"), QSize(64, 32)));
    // A null image is no failure here: nothing had to be rendered, so the file was copied and no
    // picture came into being. The byte comparison below shows that it was not decoded and saved
    // again.
    QVERIFY(manager()->onApplyImgEditParamThread(&data, true, &window).isNull());
    QCOMPARE(
        testfiles::readFile(WaterMarkDataManage::cachePicturePath()), testfiles::readFile(data.m_strWaterMarkPath));
    QVERIFY(m_waitBoxTexts.isEmpty());
    QVERIFY(manager()->findChildren<QThread*>().isEmpty());
    // The overload that takes a target path answers the same case with an empty path.
    QVERIFY(manager()->onApplyImgEditParamThread(&data, QString("/somewhere.png")).isEmpty());
}

void TstWaterMarkDataManage::halfOpacityHalvesAlpha()
{
    QWidget window;
    WaterMarkData data = pictureRecord(writePicture(m_work.filePath("opaque.png"), QSize(20, 10), QColor(0, 128, 255)));
    data.m_nOpacity = 50;
    const QImage rendered = manager()->onApplyImgEditParamThread(&data, true, &window);
    // A wait box appears because this record needs rendering and a window was passed.
    QCOMPARE(m_waitBoxTexts, QStringList { "Loading pictures, please wait..." });
    const QImage cached(WaterMarkDataManage::cachePicturePath());
    // The returned picture and the saved one have to agree. Half of 255 is 127.5, which is cut to
    // 127.
    for (const QImage& picture : { rendered, cached }) {
        QCOMPARE(picture.size(), QSize(20, 10));
        QCOMPARE(picture.pixelColor(0, 0).alpha(), 127);
        QCOMPARE(picture.pixelColor(19, 9).alpha(), 127);
    }
}

void TstWaterMarkDataManage::shadowGrowsPictureByOffsetsAndBlur()
{
    WaterMarkData data = pictureRecord(writePicture(m_work.filePath("box.png"), QSize(100, 50)));
    data.m_shadowParam.m_bShadow = true;
    data.m_shadowParam.m_clrShadow = Qt::blue;
    // Offsets 2 and blur 2 by default: 4 more on every side.
    const QImage rendered = manager()->onApplyImgEditParamThread(&data, false, nullptr);
    // 100 + 2 * 4 = 108 and 50 + 2 * 4 = 58.
    QCOMPARE(rendered.size(), QSize(108, 58));
    // The false passed above asks for the picture without saving it to the cache.
    QVERIFY(!QFile::exists(WaterMarkDataManage::cachePicturePath()));
    // The picture in the middle, its shadow below and to the right, whole.
    QCOMPARE(rendered.pixelColor(54, 29), QColor(Qt::red));
    // The picture covers columns 4 to 103 and rows 4 to 53, so (105, 55) lies outside it and can
    // be coloured by the shadow alone.
    QVERIFY(rendered.pixelColor(105, 55).blue() > 0);
    QCOMPARE(
        inkBox(rendered).size(), inkBox(withRoomyShadow(QImage(data.m_strWaterMarkPath), data.m_shadowParam)).size());

    // An empty target path stands for the cache picture.
    const QString saved = manager()->onApplyImgEditParamThread(&data, QString());
    QCOMPARE(saved, WaterMarkDataManage::cachePicturePath());
    QCOMPARE(QImage(saved).size(), QSize(108, 58));
}

void TstWaterMarkDataManage::unreadablePictureLeavesNoCache()
{
    testfiles::writeFile(m_work.filePath("broken.png"), "not a picture");
    WaterMarkData data = pictureRecord(m_work.filePath("broken.png"));
    // An effect is needed here: without one the file would be copied unread, as
    // plainRecordIsCopiedWithoutThread shows.
    data.m_nOpacity = 60;
    QVERIFY(manager()->onApplyImgEditParamThread(&data, true, nullptr).isNull());
    QVERIFY(!QFile::exists(WaterMarkDataManage::cachePicturePath()));
    QVERIFY(manager()->onApplyImgEditParamThread(&data, WaterMarkDataManage::cachePicturePath()).isEmpty());
    // The cache must stay absent after a failure, because makeWaterMark would use whatever it
    // finds there.
    QVERIFY(!QFile::exists(WaterMarkDataManage::cachePicturePath()));

    manager()->m_lstWaterMarkData = { data };
    manager()->m_nCurIndex = 0;
    QVERIFY(!manager()->useWaterMark(QSize(1920, 1080)));
}

void TstWaterMarkDataManage::waitBoxTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("0") << 0 << "Loading pictures, please wait...";
    QTest::newRow("1") << 1 << "Loading watermark management, please wait...";
    QTest::newRow("2") << 2 << "Creating and saving watermark, please wait...";
    // A new box starts with the text of type 0, and an unknown type leaves it in place.
    QTest::newRow("3 keeps the last") << 3 << "Loading pictures, please wait...";
}

void TstWaterMarkDataManage::waitBoxTexts()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    ProgressDialog waitBox;
    waitBox.setLoadType(type);
    QCOMPARE(waitBox.messageText(), message);
}

void TstWaterMarkDataManage::waitBoxWithoutMovieKeepsEmptyMessage()
{
    // A qproperty- rule sets the widget's property when the style sheet is applied to it, so the
    // application's sheet has to be in place before the dialog is made.
    qApp->setStyleSheet(R"(ProgressDialog { qproperty-moviePath: "/nowhere/busy.gif"; })");
    ProgressDialog missing;
    QVERIFY(missing.messageText().isEmpty());
    qApp->setStyleSheet(R"(ProgressDialog { qproperty-moviePath: ":/skins/default/clip/busy.gif"; })");
    ProgressDialog animated;
    QCOMPARE(animated.messageText(), QString("Loading pictures, please wait..."));
    // The sheet belongs to the whole application and would also reach the wait boxes of later
    // tests.
    qApp->setStyleSheet(QString());

    // The box cannot be dismissed while the work runs.
    animated.show();
    QTest::keyClick(&animated, Qt::Key_Escape);
    QVERIFY(animated.isVisible());
}

void TstWaterMarkDataManage::editedPictureIsSavedBehindWaitBox()
{
    QWidget window;
    QImage edited(12, 8, QImage::Format_ARGB32);
    edited.fill(Qt::green);
    // Without a window nothing is saved, neither with a wait box nor without one.
    manager()->onSaveImgEditedThread(&edited, nullptr);
    QVERIFY(!QFile::exists(WaterMarkDataManage::cachePicturePath()));
    manager()->onSaveImgEditedThread(&edited, &window);
    QCOMPARE(m_waitBoxTexts, QStringList { "Creating and saving watermark, please wait..." });
    // The file is complete as soon as the call returns. The last pixel of the 12 x 8 picture is
    // the one checked.
    QCOMPARE(QImage(WaterMarkDataManage::cachePicturePath()).pixelColor(11, 7), QColor(Qt::green));
}

void TstWaterMarkDataManage::renderOnCallingThreadNeverOverwritesSource()
{
    // The default text record still names the library's default picture.
    WaterMarkData text = manager()->m_lstWaterMarkData[1];
    const QString defaultPicture = text.m_strWaterMarkPath;
    const QByteArray before = testfiles::readFile(defaultPicture);
    // Gives the record an effect, so that a new picture has to be written.
    text.m_nOpacity = 50;
    manager()->onApplyImgEditParam(&text);
    QCOMPARE(testfiles::readFile(defaultPicture), before);
    // The record now names a text picture of its own, which is why the default picture could stay
    // untouched.
    QVERIFY(WaterMarkDataManage::isTextMarkFilePath(text.m_strWaterMarkPath));
    const int sourceAlpha = QImage(defaultPicture).pixelColor(30, 30).alpha();
    // A nearly transparent source pixel would pass the halving check below whatever the render
    // did.
    QVERIFY(sourceAlpha > 200);
    // One step of difference is allowed for rounding.
    QVERIFY(qAbs(QImage(text.m_strWaterMarkPath).pixelColor(30, 30).alpha() - sourceAlpha / 2) <= 1);

    // A rendered text picture gets a "_temp" sibling.
    WaterMarkData rendered;
    rendered.m_bPic = false;
    rendered.m_clrTextWatermark = Qt::white;
    manager()->generateTextMarkFile(&rendered);
    const QString source = rendered.m_strWaterMarkPath;
    rendered.m_shadowParam.m_bShadow = true;
    manager()->onApplyImgEditParam(&rendered);
    // The record moves on to the new file while the unshadowed text picture stays on disk under
    // its old name.
    QCOMPARE(rendered.m_strWaterMarkPath, QString(source).replace("textmarkfile.png", "textmarkfile_temp.png"));
    QVERIFY(QFile::exists(source));
}

// Supplies main with a QApplication and runs the class's private slots. The moc output is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TstWaterMarkDataManage)
#include "tst_watermarkdatamanage.moc"
