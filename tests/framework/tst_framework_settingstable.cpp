/*
 * Exercises the settings table against a real INI file in a temporary folder. It covers what a row
 * gives when nothing is stored, what it makes of unusable stored text, and which writes it
 * refuses. The reading tests put raw text into the file through storeByHand and then ask Settings
 * for the value; the writing test goes through Settings::set and looks at the file with a separate
 * QSettings. The store path is state shared by the whole process, so init must point it at the new
 * folder before a test touches Settings.
 */
#include "RySettings.h"
#include "Settings.h"
#include "SettingsKeys.h"

#include <QColor>
#include <QRect>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTime>
#include <QtTest>

class TestSettingsTable : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no case sees
    // a value stored by another.
    void init();
    void cleanupTestCase();
    void everyRowGivesItsDefaultOnAnEmptyStore();
    void storedNumberOutsideItsRange_data();
    void storedNumberOutsideItsRange();
    void storedValueOfTheWrongKind_data();
    void storedValueOfTheWrongKind();
    void writeOutsideTheRowIsRefused_data();
    void writeOutsideTheRowIsRefused();

private:
    // Writes one "key=text" line as a user would, "Group/Name" under its group, and reopens the store.
    void storeByHand(const QString& key, const QByteArray& text);
    QString iniPath() const { return m_folder->filePath(QStringLiteral("settings.ini")); }
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestSettingsTable::init()
{
    // The assignment deletes the previous QTemporaryDir and the ini file in it. Until setStorePath
    // runs below, the store still names the removed folder, so the two steps belong together.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    RySettings::setStorePath(iniPath());
}

void TestSettingsTable::cleanupTestCase()
{
    // Takes the store off the temporary folder while that folder still exists; it is deleted only
    // when the test object is destroyed.
    RySettings::setStorePath(QString());
}

// Splits the key at its first slash. "MouseOpt/MouseClick" with text 3 becomes the section
// [MouseOpt] holding MouseClick=3. "VideoFrameRate" has no slash, so it goes under [General],
// where QSettings keeps ungrouped INI keys; slash is then -1 and mid(0) gives the whole key.
void TestSettingsTable::storeByHand(const QString& key, const QByteArray& text)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    const QByteArray group = slash < 0 ? QByteArray("General") : key.left(slash).toLatin1();
    QFile file(iniPath());
    // WriteOnly truncates, so the file holds this one setting and nothing else.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[" + group + "]\n" + key.mid(slash + 1).toLatin1() + "=" + text + "\n");
    // Closing flushes the text to disk; it has to happen before the store opens the file below.
    file.close();
    RySettings::setStorePath(iniPath());
}

// Each default reads back as itself, is of its row's type and range, and may be written.
void TestSettingsTable::everyRowGivesItsDefaultOnAnEmptyStore()
{
    QSet<QString> keys;
    for (const Settings::Row& row : Settings::rows()) {
        const QString key = QLatin1String(row.key);
        QVERIFY2(!keys.contains(key), row.key);
        keys.insert(key);
        // An absent key must be told apart from one that holds its default: stored() is empty here
        // while value() already gives the default. This has to be checked before the set() further
        // down writes the same key.
        QVERIFY2(!Settings::stored(row.key), row.key);
        QVERIFY2(Settings::value(row.key) == row.defaultValue, row.key);
        // A row without a default, or one declared as QVariant, has no concrete type to compare,
        // so it ends after the read check.
        if (!row.defaultValue.isValid() || row.type == QMetaType::QVariant)
            continue;
        QVERIFY2(row.defaultValue.userType() == row.type, row.key);
        QVERIFY2(Settings::set(row.key, row.defaultValue), row.key);
        QVERIFY2(Settings::stored(row.key) == row.defaultValue, row.key);
    }
    // Duplicates have failed above, so the set size equals the number of rows. Adding or removing
    // a row means changing this number.
    QCOMPARE(keys.size(), 68);
}

void TestSettingsTable::storedNumberOutsideItsRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("read");

    // Amounts are clamped to the nearer end.
    QTest::newRow("frame rate above") << "VideoFrameRate" << QByteArray("61") << 60;
    QTest::newRow("frame rate below") << "VideoFrameRate" << QByteArray("2") << 3;
    // 0 lies below the lower end of 3 but is not clamped to it: it means "not set" and reads as
    // the default 30. The write test accepts 0 for the same row.
    QTest::newRow("frame rate 0 is unset") << "VideoFrameRate" << QByteArray("0") << 30;
    // The delay runs from -500 to 0, so -501 moves up to -500 and the positive 40 moves down to 0.
    QTest::newRow("delay below") << "SpeakerDelay" << QByteArray("-501") << -500;
    QTest::newRow("delay above") << "SpeakerDelay" << QByteArray("40") << 0;
    // A choice outside its list reads as the default.
    QTest::newRow("codec") << "VideoCodec" << QByteArray("6") << 1;
    QTest::newRow("video format") << "VideoFormat" << QByteArray("18") << 1;
    QTest::newRow("image format") << "ImageFormat" << QByteArray("-1") << 12;
    QTest::newRow("window mode") << "WindowModle" << QByteArray("0") << 1;
    QTest::newRow("click effect") << "MouseOpt/MouseClick" << QByteArray("3") << 1;
    QTest::newRow("retina mode") << "RetinaMode" << QByteArray("3") << 0;
    QTest::newRow("timer end action") << "TimerStopEvent" << QByteArray("4") << 0;
    // -1 is the default and -2 falls back to it, while the next row shows that 12 comes back
    // unchanged.
    QTest::newRow("watermark") << "WatermarkIndex" << QByteArray("-2") << -1;
    QTest::newRow("watermark kept") << "WatermarkIndex" << QByteArray("12") << 12;
}

void TestSettingsTable::storedNumberOutsideItsRange()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(int, read);
    storeByHand(key, stored);
    // toLatin1() makes a temporary that lives until the end of the full expression, so the pointer
    // is good for this call but must not be kept in a variable.
    QCOMPARE(Settings::number(key.toLatin1().constData()), read);
}

void TestSettingsTable::storedValueOfTheWrongKind_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QVariant>("read");

    // The first two rows have opposite defaults, which shows that unreadable text gives the row's
    // own default and not simply false.
    QTest::newRow("switch off by default") << "beep" << QByteArray("banana") << QVariant(false);
    QTest::newRow("switch on by default") << "CountDown" << QByteArray("maybe") << QVariant(true);
    QTest::newRow("switch written") << "CountDown" << QByteArray("false") << QVariant(false);
    QTest::newRow("switch as a number") << "beep" << QByteArray("1") << QVariant(true);
    QTest::newRow("number") << "VideoFrameRate" << QByteArray("fast") << QVariant(30);
    // 99999999999 is larger than the int maximum of 2147483647; it must read as 0 and not as a
    // wrapped or cut-off number.
    QTest::newRow("number beyond int") << "TimerStopEvent" << QByteArray("99999999999") << QVariant(0);
    QTest::newRow("process id") << "pid" << QByteArray("abc") << QVariant(qlonglong(0));
    QTest::newRow("colour") << "MouseOpt/ColorNormal" << QByteArray("notacolour") << QVariant(QColor("#d9252b"));
    QTest::newRow("colour by name") << "MouseOpt/ColorNormal" << QByteArray("#102030") << QVariant(QColor("#102030"));
    QTest::newRow("rectangle") << "VideoLast/VideoRect" << QByteArray("wide") << QVariant(QRect());
    QTest::newRow("duration") << "TimerDuration" << QByteArray("later") << QVariant(QTime());
    QTest::newRow("duration as text") << "TimerDuration" << QByteArray("00:01:30") << QVariant(QTime(0, 1, 30));
    // An unquoted comma makes QSettings return a string list, here mp4 and mov, so a text row has
    // to cope with a QStringList in place of a QString.
    QTest::newRow("text given a list") << "FileSuffix" << QByteArray("mp4, mov") << QVariant(QString());
}

void TestSettingsTable::storedValueOfTheWrongKind()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QVariant, read);
    storeByHand(key, stored);
    QCOMPARE(Settings::value(key.toLatin1().constData()), read);
}

void TestSettingsTable::writeOutsideTheRowIsRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("frame rate above") << "VideoFrameRate" << QVariant(61) << false;
    QTest::newRow("frame rate unset") << "VideoFrameRate" << QVariant(0) << true;
    QTest::newRow("delay above") << "SpeakerDelay" << QVariant(1) << false;
    QTest::newRow("format outside") << "AudioFormat" << QVariant(18) << false;
    QTest::newRow("switch given text") << "beep" << QVariant(QStringLiteral("banana")) << false;
    QTest::newRow("rectangle given text") << "VideoLast/VideoRect" << QVariant(QStringLiteral("wide")) << false;
    // The direct write in the test body does store this key, but Settings::set refuses it because
    // no row describes it.
    QTest::newRow("unknown key") << "No/SuchKey" << QVariant(1) << false;
}

// A refused write leaves what the store held.
void TestSettingsTable::writeOutsideTheRowIsRefused()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    // Goes round the table's checks, which is how the text "before" can sit under a number, a
    // switch or an unknown key. It marks the entry so that a refused write can be recognised.
    RySettings::setApplicationParam(key, QStringLiteral("before"));
    QCOMPARE(Settings::set(key.toLatin1().constData(), value), accepted);
    // A plain QSettings shows the raw entry, without the defaults and clamping that Settings would
    // apply on reading.
    const QSettings file(iniPath(), QSettings::IniFormat);
    QCOMPARE(file.value(key).toString(), accepted ? value.toString() : QStringLiteral("before"));
}

QTEST_MAIN(TestSettingsTable)
#include "tst_framework_settingstable.moc"
