/*
 * Tests the settings store on real INI files: round trips, damaged content, out-of-range numbers
 * and failed writes. init() runs before every test and data row, giving it a fresh folder and
 * pointing RySettings at a settings.ini that does not exist yet. Setting the same path again
 * stands for a program restart, since the store then has to read the file anew. Damaged files are
 * put together from the byte helpers below, and ToldMessages gathers what the store reports to the
 * user.
 */
#include "RySettings.h"

#include <QColor>
#include <QDataStream>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>
#include <QtTest>

class TestRySettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void defaultFileIsUnderTheConfigFolder();
    void valueSurvivesReopening_data();
    void valueSurvivesReopening();
    void writeReachesTheFileAtOnce();
    void absentKeyGivesTheDefault();
    void failedWriteIsReported();
    void hostileFileStartsOnWhatCanBeRead_data();
    void hostileFileStartsOnWhatCanBeRead();
    void storedNumbersAreClamped_data();
    void storedNumbersAreClamped();
    void failedWriteIsToldOnce();
    void languageAndSkinFallBackToTheDefault();
    void logPathsKeepOrderWithoutDuplicates();

private:
    void writeIni(const QByteArray& text) const;
    QString iniPath() const { return m_folder->filePath(QStringLiteral("settings.ini")); }
    // A pointer, so that init() can replace the folder for each test and delete the former one
    // with its files.
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {
// A stored value as QSettings writes it into the file: the blob's bytes as \x escapes.
QByteArray variantLine(const QByteArray& key, const QByteArray& blob)
{
    QByteArray line = key + "=@Variant(";
    for (const char byte : blob)
        line += "\\x" + QByteArray::number(uchar(byte), 16);
    return line + ")\n";
}

// Big-endian stream parts of a serialised variant: type, then a count or length.
QByteArray be32(quint32 value)
{
    QByteArray bytes;
    // QDataStream writes big-endian by default, so 1000 becomes the bytes 00 00 03 e8.
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

QByteArray serialised(const QVariant& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // This stream version writes four bytes of type directly before the value, with no null flag
    // between them. The mid(8) in the damage rows depends on that layout.
    out.setVersion(QDataStream::Qt_4_0);
    out << value;
    return bytes;
}

QByteArray nestedLists(int depth)
{
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += be32(QMetaType::QVariantList) + be32(1);
    return bytes + be32(QMetaType::Int) + be32(7);
}

// Collects what the store tells the user.
struct ToldMessages {
    ToldMessages()
    {
        // Create this object before the store is opened, because opening a damaged file already
        // reports. The handler keeps the object's address and is removed by the destructor.
        RySettings::setProblemHandler([this](const QString& message) { messages.append(message); });
    }
    ~ToldMessages() { RySettings::setProblemHandler(nullptr); }
    QStringList messages;
};
} // namespace

void TestRySettings::writeIni(const QByteArray& text) const
{
    QFile file(iniPath());
    // A failed QVERIFY leaves this helper but not the calling test, which then goes on with no
    // file written.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestRySettings::init()
{
    // The former folder is deleted by this assignment while the store still points into it, so the
    // path has to be set anew before a test touches the store.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    RySettings::setStorePath(iniPath());
}

void TestRySettings::cleanupTestCase()
{
    RySettings::setStorePath(QString());
}

void TestRySettings::defaultFileIsUnderTheConfigFolder()
{
    // An empty path selects the default file. This test asks for its name and stores nothing, so
    // the user's own settings are left as they are.
    RySettings::setStorePath(QString());
    QCOMPARE(RySettings::storePath(),
        QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + "/VuviroVudorave/VuviroVudorave.ini");
}

void TestRySettings::valueSurvivesReopening_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("int") << "Count" << QVariant(42);
    QTest::newRow("negative int") << "Offset" << QVariant(-7);
    QTest::newRow("bool true") << "TopMost" << QVariant(true);
    QTest::newRow("bool false") << "RemindClose" << QVariant(false);
    QTest::newRow("string") << "Name" << QVariant(QStringLiteral("Video_24-01-02"));
    // In an INI file a bare comma separates list items, so this text would come back as a list
    // unless it is quoted.
    QTest::newRow("string with comma") << "Folder" << QVariant(QStringLiteral("/home/a, b/videos"));
    // QSettings uses a leading @ for typed values, so the text must be escaped or it would be read
    // back as a rectangle.
    QTest::newRow("string with @") << "Tag" << QVariant(QStringLiteral("@Rect(1 2 3 4)"));
    QTest::newRow("non-ASCII string") << "Title" << QVariant(QStringLiteral("Vidéo 日本"));
    QTest::newRow("rect") << "VideoLast/VideoRect" << QVariant(QRect(10, 20, 640, 480));
    QTest::newRow("opaque colour") << "ClickColor" << QVariant(QColor(217, 37, 43));
    QTest::newRow("colour with alpha") << "AreaColor" << QVariant(QColor(10, 20, 30, 40));
    QTest::newRow("time") << "Timer/Length" << QVariant(QTime(1, 2, 3));
    QTest::newRow("string list") << "Formats" << QVariant(QStringList { "mp4", "mov", "" });
    // A list with one empty string must stay distinct from an empty list, which is stored as no
    // value.
    QTest::newRow("one empty string") << "OneEmpty" << QVariant(QStringList { QString() });
    QTest::newRow("point") << "CameraPos" << QVariant(QPoint(-5, 300));
    QTest::newRow("size") << "WindowSize" << QVariant(QSize(1047, 745));
    // 2^40 does not fit into 32 bits, so a detour through int would lose it.
    QTest::newRow("qint64") << "pid" << QVariant(qint64(1) << 40);
    QTest::newRow("grouped key") << "Path/X" << QVariant(QStringLiteral("/tmp/out"));
    QTest::newRow("list of string lists")
        << "Path/SavefilesHistroy"
        << QVariant(QVariantList { QStringList { "/v/a.mp4", "1920x1080", "00:00:05" }, QStringList { "/v/b.gif" } });
}

void TestRySettings::valueSurvivesReopening()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    QVERIFY(RySettings::setApplicationParam(key, value));
    RySettings::setStorePath(iniPath()); // a new store on the same file, as after a restart

    QVariant readBack = RySettings::applicationParam(key);
    QVERIFY2(readBack.isValid(), qPrintable(key));
    // An INI file keeps simple values as text: 42 may come back as "42". The value is therefore
    // converted to the original type before it is compared.
    QVERIFY(readBack.convert(value.userType()));
    QCOMPARE(readBack, value);
}

void TestRySettings::writeReachesTheFileAtOnce()
{
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), QStringLiteral("/tmp/v"));
    const QSettings independent(iniPath(), QSettings::IniFormat);
    // The value must be visible to a second QSettings object without the store being reopened
    // first.
    QCOMPARE(independent.value(QStringLiteral("Path/VideoFolder")).toString(), QStringLiteral("/tmp/v"));
}

void TestRySettings::absentKeyGivesTheDefault()
{
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Missing/Key"), 5).toInt(), 5);
    // With no default given, an absent key returns an invalid variant, which lets a caller tell it
    // from a stored empty value.
    QVERIFY(!RySettings::applicationParam(QStringLiteral("Missing")).isValid());
    // An empty list is stored as "no value", never as a list holding one empty string.
    RySettings::setApplicationParam(QStringLiteral("Empty"), QStringList());
    RySettings::setStorePath(iniPath());
    QVERIFY(RySettings::applicationParam(QStringLiteral("Empty")).toStringList().isEmpty());
}

void TestRySettings::failedWriteIsReported()
{
    const QString regularFile = m_folder->filePath(QStringLiteral("plain"));
    QFile file(regularFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A regular file stands where a folder is needed, so the path cannot be created, not even by
    // root, for whom a read-only folder would be no obstacle.
    RySettings::setStorePath(regularFile + "/sub/settings.ini");
    QVERIFY(!RySettings::setApplicationParam(QStringLiteral("x"), 1));
}

void TestRySettings::hostileFileStartsOnWhatCanBeRead_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("isDamaged");

    const QByteArray history = "SavefilesHistroy";
    const QByteArray good = serialised(QStringList { "a.mp4", "/v", "1" });
    // The control row: an intact blob must cause neither a copy of the file nor a message.
    QTest::newRow("sound blob") << variantLine(history, good) << false;
    // No items follow the announced count, so a reader that reserves room by the count would ask
    // for a huge amount of memory before finding the end.
    QTest::newRow("string list announcing 2^31-1 items")
        << variantLine(history, be32(QMetaType::QStringList) + be32(0x7fffffff)) << true;
    QTest::newRow("variant list announcing 2^32-1 items")
        << variantLine(history, be32(QMetaType::QVariantList) + be32(0xffffffff)) << true;
    QTest::newRow("map announcing 2^31-1 pairs")
        << variantLine(history, be32(QMetaType::QVariantMap) + be32(0x7fffffff)) << true;
    // mid(8) drops the type and the true count of 3, so 1000 items are announced in front of the
    // bytes of three strings.
    QTest::newRow("count larger than the bytes")
        << variantLine(history, be32(QMetaType::QStringList) + be32(1000) + good.mid(8)) << true;
    // The last string, "1", takes four bytes of length and two of text. Cutting three bytes
    // removes the text and one byte of the length.
    QTest::newRow("truncated blob") << variantLine(history, good.left(good.size() - 3)) << true;
    QTest::newRow("lists nested 5000 deep") << variantLine(history, nestedLists(5000)) << true;
    // The length 4 includes the zero byte that ends the name, which is why the array is built with
    // an explicit size.
    QTest::newRow("unknown user type") << variantLine(history, be32(127) + be32(4) + QByteArray("Foo", 4)) << true;
    // The comma outside quotes makes QSettings split the line into a list, so the damaged blob is
    // one item of it and not the whole value.
    QTest::newRow("blob inside a list") << QByteArray(
        "SavefilesHistroy=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff), x\n")
                                        << true;
    QTest::newRow("line Qt cannot parse") << QByteArray("this line has no equals sign\n") << true;
}

// The file holds one damaged part beside sound values; the store opens on the sound ones, keeps a
// copy of the file, tells the user once, and the rewritten file opens cleanly next time.
void TestRySettings::hostileFileStartsOnWhatCanBeRead()
{
    QFETCH(QByteArray, damage);
    QFETCH(bool, isDamaged);
    // The damage sits between two sound lines of one group, so a reader that stops at the damage
    // would lose ScreenshotsFolder.
    const QByteArray original = "[Path]\nVideoFolder=/tmp/v\n" + damage + "ScreenshotsFolder=/tmp/s\n";
    writeIni(original);

    ToldMessages told;
    RySettings::setStorePath(iniPath());

    QCOMPARE(RySettings::applicationParam(QStringLiteral("Path/VideoFolder")).toString(), QStringLiteral("/tmp/v"));
    QCOMPARE(
        RySettings::applicationParam(QStringLiteral("Path/ScreenshotsFolder")).toString(), QStringLiteral("/tmp/s"));
    const QVariant history = RySettings::applicationParam(QStringLiteral("Path/SavefilesHistroy"));
    // A damaged history may be missing or partly read. Three is the number of strings in the sound
    // blob, so a larger list would hold invented items.
    QVERIFY(!history.isValid() || history.toStringList().size() <= 3);
    QCOMPARE(QFileInfo::exists(iniPath() + ".damaged"), isDamaged);
    QCOMPARE(told.messages.size(), isDamaged ? 1 : 0);
    if (!isDamaged)
        return;
    QFile copy(iniPath() + ".damaged");
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The copy must match the original byte for byte, so it has to be made before the file is
    // rewritten.
    QCOMPARE(copy.readAll(), original);
    QVERIFY(told.messages.first().contains(iniPath() + ".damaged"));

    // The parse error is gone with the rewrite: a store succeeds, and a restart finds nothing amiss.
    QVERIFY(RySettings::setApplicationParam(QStringLiteral("TopMost"), true));
    RySettings::setStorePath(iniPath());
    QCOMPARE(told.messages.size(), 1);
    // A second copy would get this name, so its absence shows that the restart found no damage.
    QVERIFY(!QFileInfo::exists(iniPath() + ".damaged.2"));
    QCOMPARE(
        RySettings::applicationParam(QStringLiteral("Path/ScreenshotsFolder")).toString(), QStringLiteral("/tmp/s"));
}

void TestRySettings::storedNumbersAreClamped_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected");

    // Numbers outside 3 to 60 move to the nearer end: -5 gives 3 and 2147483647 gives 60.
    QTest::newRow("negative frame rate") << "VideoFrameRate" << QByteArray("-5") << 3;
    // Zero does not follow that rule: it counts as not set and gives the default 30, not the lower
    // end 3.
    QTest::newRow("frame rate 0 is the default") << "VideoFrameRate" << QByteArray("0") << 30;
    QTest::newRow("frame rate 2^31-1") << "VideoFrameRate" << QByteArray("2147483647") << 60;
    // Too large for int, where QString::toInt() fails and returns 0. Read that way the row would
    // end at 30, so the store has to look at a wider number first.
    QTest::newRow("frame rate beyond int") << "VideoFrameRate" << QByteArray("99999999999") << 60;
    QTest::newRow("frame rate in range") << "VideoFrameRate" << QByteArray("24") << 24;
    QTest::newRow("frame rate no number") << "VideoFrameRate" << QByteArray("fast") << 30;
    QTest::newRow("video quality -2^31 is the default") << "VideoQuality" << QByteArray("-2147483648") << 3;
    // A quality out of range falls back to the default 3 and is not moved to the nearest end, so 7
    // gives 3 although 6 is accepted.
    QTest::newRow("video quality 7 is the default") << "VideoQuality" << QByteArray("7") << 3;
    QTest::newRow("audio quality 2^31 is the default") << "AudioQuality" << QByteArray("2147483648") << 3;
    QTest::newRow("audio quality 6") << "AudioQuality" << QByteArray("6") << 6;
    // The delay is held between -500 and 0, so a positive number ends at 0.
    QTest::newRow("speaker delay -2^31") << "SpeakerDelay" << QByteArray("-2147483648") << -500;
    QTest::newRow("speaker delay 2^31-1") << "SpeakerDelay" << QByteArray("2147483647") << 0;
    QTest::newRow("speaker delay in range") << "SpeakerDelay" << QByteArray("-120") << -120;
}

void TestRySettings::storedNumbersAreClamped()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    // The caller passes the default, so it is chosen to suit the key: 30 for the frame rate, 0 for
    // the delay and 3 for either quality.
    const int defaults = key == "VideoFrameRate" ? 30 : key == "SpeakerDelay" ? 0 : 3;

    // QSettings keeps keys without a group under [General], so the value is read back by its bare
    // name.
    writeIni("[General]\n" + key.toLatin1() + "=" + stored + "\n");
    RySettings::setStorePath(iniPath());
    QCOMPARE(RySettings::applicationParam(key, defaults).toInt(), expected);
}

// A store that cannot be written tells the user once, however many values follow.
void TestRySettings::failedWriteIsToldOnce()
{
    const QString regularFile = m_folder->filePath(QStringLiteral("plain"));
    QFile file(regularFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ToldMessages told;
    RySettings::setStorePath(regularFile + "/sub/settings.ini");
    QVERIFY(!RySettings::setApplicationParam(QStringLiteral("Path/SavefilesHistroy"), QStringList { "a" }));
    // A different key, to show that the single message holds for the store as a whole; the return
    // value still reports each failure.
    QVERIFY(!RySettings::setApplicationParam(QStringLiteral("FileSuffix"), QStringLiteral("mp4")));
    QCOMPARE(told.messages.size(), 1);
    QVERIFY(told.messages.first().contains(regularFile + "/sub/settings.ini"));
}

void TestRySettings::languageAndSkinFallBackToTheDefault()
{
    QCOMPARE(RySettings::currentLanguage(QStringLiteral("en")), QStringLiteral("en"));
    QCOMPARE(RySettings::instance()->currentSkin(QStringLiteral("default")), QStringLiteral("default"));
    RySettings::setCurrentLanguage(QStringLiteral("de"));
    RySettings::setCurrentSkin(QStringLiteral("dark"));
    // Reopening makes the values come from the file. The defaults passed next differ from the
    // stored names, so a lost value would show.
    RySettings::setStorePath(iniPath());
    QCOMPARE(RySettings::currentLanguage(QStringLiteral("en")), QStringLiteral("de"));
    QCOMPARE(RySettings::currentSkin(QStringLiteral("default")), QStringLiteral("dark"));
}

void TestRySettings::logPathsKeepOrderWithoutDuplicates()
{
    // The list may already hold entries, so the result is compared with what was there before.
    const QStringList before = RySettings::logPaths();
    RySettings::appendLogPath(QStringLiteral("/tmp/sr.log"));
    RySettings::appendLogPath(QStringLiteral("/tmp/Log Files/"));
    // The repeated path keeps its first place and the empty one below adds nothing. Paths are kept
    // as given, including the trailing slash.
    RySettings::appendLogPath(QStringLiteral("/tmp/sr.log"));
    RySettings::appendLogPath(QString());
    QCOMPARE(RySettings::logPaths(), before + QStringList({ "/tmp/sr.log", "/tmp/Log Files/" }));
}

QTEST_MAIN(TestRySettings)
#include "tst_framework_settings.moc"
