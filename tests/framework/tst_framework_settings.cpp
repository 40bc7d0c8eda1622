#include "RySettings.h"

#include <QColor>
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
    void languageAndSkinFallBackToTheDefault();
    void logPathsKeepOrderWithoutDuplicates();

private:
    QString iniPath() const { return m_folder->filePath(QStringLiteral("settings.ini")); }
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestRySettings::init()
{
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
    QTest::newRow("string with comma") << "Folder" << QVariant(QStringLiteral("/home/a, b/videos"));
    QTest::newRow("string with @") << "Tag" << QVariant(QStringLiteral("@Rect(1 2 3 4)"));
    QTest::newRow("non-ASCII string") << "Title" << QVariant(QStringLiteral("Vidéo 日本"));
    QTest::newRow("rect") << "VideoLast/VideoRect" << QVariant(QRect(10, 20, 640, 480));
    QTest::newRow("opaque colour") << "ClickColor" << QVariant(QColor(217, 37, 43));
    QTest::newRow("colour with alpha") << "AreaColor" << QVariant(QColor(10, 20, 30, 40));
    QTest::newRow("time") << "Timer/Length" << QVariant(QTime(1, 2, 3));
    QTest::newRow("string list") << "Formats" << QVariant(QStringList { "mp4", "mov", "" });
    QTest::newRow("one empty string") << "OneEmpty" << QVariant(QStringList { QString() });
    QTest::newRow("point") << "CameraPos" << QVariant(QPoint(-5, 300));
    QTest::newRow("size") << "WindowSize" << QVariant(QSize(1047, 745));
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
    QVERIFY(readBack.convert(value.userType()));
    QCOMPARE(readBack, value);
}

void TestRySettings::writeReachesTheFileAtOnce()
{
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), QStringLiteral("/tmp/v"));
    const QSettings independent(iniPath(), QSettings::IniFormat);
    QCOMPARE(independent.value(QStringLiteral("Path/VideoFolder")).toString(), QStringLiteral("/tmp/v"));
}

void TestRySettings::absentKeyGivesTheDefault()
{
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Missing/Key"), 5).toInt(), 5);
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
    RySettings::setStorePath(regularFile + "/sub/settings.ini");
    QVERIFY(!RySettings::setApplicationParam(QStringLiteral("x"), 1));
}

void TestRySettings::languageAndSkinFallBackToTheDefault()
{
    QCOMPARE(RySettings::currentLanguage(QStringLiteral("en")), QStringLiteral("en"));
    QCOMPARE(RySettings::instance()->currentSkin(QStringLiteral("default")), QStringLiteral("default"));
    RySettings::setCurrentLanguage(QStringLiteral("de"));
    RySettings::setCurrentSkin(QStringLiteral("dark"));
    RySettings::setStorePath(iniPath());
    QCOMPARE(RySettings::currentLanguage(QStringLiteral("en")), QStringLiteral("de"));
    QCOMPARE(RySettings::currentSkin(QStringLiteral("default")), QStringLiteral("dark"));
}

void TestRySettings::logPathsKeepOrderWithoutDuplicates()
{
    const QStringList before = RySettings::logPaths();
    RySettings::appendLogPath(QStringLiteral("/tmp/sr.log"));
    RySettings::appendLogPath(QStringLiteral("/tmp/Log Files/"));
    RySettings::appendLogPath(QStringLiteral("/tmp/sr.log"));
    RySettings::appendLogPath(QString());
    QCOMPARE(RySettings::logPaths(), before + QStringList({ "/tmp/sr.log", "/tmp/Log Files/" }));
}

QTEST_MAIN(TestRySettings)
#include "tst_framework_settings.moc"
