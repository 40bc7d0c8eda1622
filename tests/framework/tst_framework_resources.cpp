/*
 * Checks product fields, skin, language, product folders and the large icon against the program's
 * real resources. initTestCase() registers those resources and points the settings store at a
 * temporary file, which must happen before a test reads or changes a setting. The skin and
 * language tests then change state held by the application and by the store, and later tests
 * inherit it. For this reason the failure test sets its own style sheet and records the current
 * skin first.
 */
#include "RyProductInfo.h"
#include "RyResourceMgr.h"
#include "RySettings.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestRyResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void productFields();
    void extendParamDefaults_data();
    void extendParamDefaults();
    void skinBecomesTheStyleSheet();
    void unknownSkinChangesNothing();
    void languageIsRemembered();
    void productFoldersAreCreated();
    void largeIconRenders();

private:
    // Lives as long as the test object, so the settings file stays available to every test and
    // goes away at the end.
    QTemporaryDir m_folder;
};

void TestRyResources::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_folder.isValid());
    RySettings::setStorePath(m_folder.filePath(QStringLiteral("settings.ini")));
}

void TestRyResources::productFields()
{
    QCOMPARE(RyProductInfo::productName(), QStringLiteral("Vuviro Vudorave"));
    // The native name has no blank, unlike the product name, and is also the folder name expected
    // in productFoldersAreCreated().
    QCOMPARE(RyProductInfo::instance()->productNativeName(QString()), QStringLiteral("VuviroVudorave"));
    QCOMPARE(RyProductInfo::productVersion(), QStringLiteral(VUDORAVE_VERSION));
    QCOMPARE(RyProductInfo::defaultLanguage(), QStringLiteral("en"));
    QCOMPARE(RyProductInfo::defaultSkin(), QStringLiteral("default"));
    QVERIFY(!RyProductInfo::companyFullName().isEmpty());
    QVERIFY(!RyProductInfo::GUID().isEmpty());
    bool isNumber = false;
    // Success is read from the flag, since toInt() returns 0 both for "0" and for text that is no
    // number.
    RyProductInfo::productID().toInt(&isNumber);
    QVERIFY(isNumber);
}

void TestRyResources::extendParamDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    // Both the default and the expected text are empty, so these rows hold whether a key is
    // configured as empty or absent.
    for (const char* key : { "ExcludeProgress", "ExcludeProgressName", "feedbackUrl", "previewPostUrl",
             "previewPostUrlEx", "isAboutIconShow" })
        QTest::newRow(key) << key << QString() << QString();
    // Configured but empty: the stored empty text wins over the caller's second argument.
    QTest::newRow("fontFamily") << "fontFamily"
                                << "en" << QString();
    QTest::newRow("unknown key") << "noSuchParam"
                                 << "fallback"
                                 << "fallback";
}

void TestRyResources::extendParamDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    QCOMPARE(RyProductInfo::extendParam(key, defaultValue), expected);
}

void TestRyResources::skinBecomesTheStyleSheet()
{
    // The spy must exist before the change, because it counts signals from its creation onwards.
    QSignalSpy changed(RyResourceMgr::instance(), &RyResourceMgr::skinChanged);
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));

    QFile skin(QStringLiteral(":/skins/default.qss"));
    QVERIFY(skin.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(skin.readAll()));
    QCOMPARE(RyResourceMgr::currentSkin(), QStringLiteral("default"));
    // The fallback differs from the skin just set, so getting "default" proves that the skin was
    // stored.
    QCOMPARE(RySettings::currentSkin(QStringLiteral("other")), QStringLiteral("default"));
    QCOMPARE(changed.count(), 1);
}

void TestRyResources::unknownSkinChangesNothing()
{
    // A style sheet no skin provides makes it visible if a refused skin clears or replaces the
    // current one.
    qApp->setStyleSheet(QStringLiteral("QWidget { color: red; }"));
    QSignalSpy changed(RyResourceMgr::instance(), &RyResourceMgr::skinChanged);
    const QString before = RyResourceMgr::currentSkin();

    QVERIFY(!RyResourceMgr::setCurrentSkin(QStringLiteral("no-such-skin")));
    // An empty name is refused like an unknown one; it does not mean a return to the default skin.
    QVERIFY(!RyResourceMgr::setCurrentSkin(QString()));

    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: red; }"));
    QCOMPARE(RyResourceMgr::currentSkin(), before);
    QCOMPARE(changed.count(), 0);
}

void TestRyResources::languageIsRemembered()
{
    QVERIFY(RyResourceMgr::setCurrentLanguage(QStringLiteral("en")));
    QCOMPARE(RyResourceMgr::currentLanguage(), QStringLiteral("en"));
    // "xx" would come back if the language had not reached the store.
    QCOMPARE(RySettings::currentLanguage(QStringLiteral("xx")), QStringLiteral("en"));
}

void TestRyResources::productFoldersAreCreated()
{
    const QString data = RyResourceMgr::productDataDir();
    QCOMPARE(data, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/VuviroVudorave");
    // The folder must exist once its path has been returned, so callers can write there without
    // creating it.
    QVERIFY(QDir(data).exists());
    const QString temp = RyResourceMgr::productTempDir();
    QCOMPARE(temp, QStandardPaths::writableLocation(QStandardPaths::TempLocation) + "/VuviroVudorave");
    QVERIFY(QDir(temp).exists());
    // The same product file has to be reachable from the resource root and from the product's own
    // root.
    QVERIFY(QFile::exists(RyResourceMgr::resourcesPath() + "/product/product.ini"));
    QVERIFY(QFile::exists(RyResourceMgr::productResourceRoot() + "/product.ini"));
}

void TestRyResources::largeIconRenders()
{
    const QImage icon(RyResourceMgr::applicationLargeIconPath());
    // QImage is null when the file is missing or cannot be decoded, so this separates a broken
    // icon from one that is too small.
    QVERIFY(!icon.isNull());
    QVERIFY(icon.width() >= 128);
}

QTEST_MAIN(TestRyResources)
#include "tst_framework_resources.moc"
