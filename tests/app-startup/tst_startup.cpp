/*
 * Checks what the program does while it starts: filtering Qt messages, opening its log files,
 * choosing a font and a skin, applying the about-icon setting and opening the configured product
 * address. Two helpers turn side effects into values: one catches standard output in a temporary
 * file while a call runs, the other does so with the log, and the tests compare the bytes they
 * return. Settings path, log file, about-icon flag and recording settings are shared by the whole
 * process, so tests set a starting value first or reset the state afterwards.
 */
#include "Framework.h"
#include "Log.h"
#include "RyProductInfo.h"
#include "RySettings.h"
#include "TestFiles.h"
#include "UrlRecorder.h"
#include "app/AppStartup.h"
#include "app/LogHooks.h"
#include "app/MainWindowBase.h"
#include "foundation/Utils.h"
#include "recorder/RecordParameter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {
// What a call writes to standard output.
template <class Call> QByteArray standardOutputOf(Call call)
{
    QTemporaryFile capture;
    if (!capture.open())
        return QByteArray("capture file not opened");
    // Text still buffered from earlier output has to leave before the switch, or it would land in
    // the capture file and count as the call's own.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(capture.handle(), STDOUT_FILENO);
    call();
    // Output to a file is buffered in blocks. Without this flush the call's text could still be in
    // memory when the descriptor is put back, and would then go to the real output.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The writes moved the file offset, which the duplicated descriptor shares with the capture
    // object, so reading has to go back to byte 0.
    capture.seek(0);
    return capture.readAll();
}

// What a call writes to the log.
template <class Call> QByteArray loggedBy(Call call)
{
    QTemporaryFile log;
    if (!log.open() || !SetLogfile(QFile::encodeName(log.fileName()).constData()))
        return QByteArray("log file not opened");
    call();
    // The log is detached before the read, and an earlier log file is not restored. The temporary
    // file's own handle has not moved yet, so no seek is needed.
    SetLogfile(nullptr);
    return log.readAll();
}
} // namespace

class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void messageFilter_data();
    void messageFilter();
    void frameworkLinesArePrintedAsText();
    void aboutIconSetting_data();
    void aboutIconSetting();
    void productUrl_data();
    void productUrl();
    void fontFallsBackToSystemFont();
    void logFileHoldsVersionAndRegistersLogs();
    void followThemeReadsAlikeEverywhere_data();
    void followThemeReadsAlikeEverywhere();
};

void TstStartup::initTestCase()
{
    Q_INIT_RESOURCE(resources);
}

void TstStartup::cleanupTestCase()
{
    SetLogfile(nullptr);
}

void TstStartup::messageFilter_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("plain") << "window shown" << QByteArray("window shown\n");
    QTest::newRow("png noise") << "libpng warning: iCCP: known incorrect sRGB profile" << QByteArray();
    QTest::newRow("style noise") << "Unknown property columns" << QByteArray();
    QTest::newRow("case matters") << "LIBPNG WARNING: loud" << QByteArray("LIBPNG WARNING: loud\n");
    // An empty message still yields its line end, one byte, whereas a dropped message yields none.
    QTest::newRow("empty") << "" << QByteArray("\n");
}

void TstStartup::messageFilter()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, printed);
    const QByteArray output = standardOutputOf([&] { myMessageOutput(QtWarningMsg, QMessageLogContext(), message); });
    QCOMPARE(output, printed);
}

void TstStartup::frameworkLinesArePrintedAsText()
{
    // The percent sequences would be expanded if the line were used as a printf format; %s and %n
    // would even reach for arguments that do not exist. The text has to arrive unchanged.
    QByteArray line("progress 100% done %s %n");
    const QByteArray written = loggedBy([&] { FrameworkCallBackLog(line.data()); });
    QVERIFY2(written.contains("Framework") && written.contains("progress 100% done %s %n"), written.constData());
}

void TstStartup::aboutIconSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("shown");
    QTest::newRow("empty keeps the default") << "" << true;
    QTest::newRow("0 hides") << "0" << false;
    QTest::newRow("not a number hides") << "no" << false;
    QTest::newRow("1 keeps the default") << "1" << true;
}

void TstStartup::aboutIconSetting()
{
    QFETCH(QString, value);
    QFETCH(bool, shown);
    // The flag starts as true in each row, so a false result can come only from the call, and a
    // true one shows that the call left it alone.
    Framework::setAboutIcnShow(true);
    AppStartup::applyAboutIconSetting(value);
    QCOMPARE(Framework::isAboutIcnShow(), shown);
}

void TstStartup::productUrl_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("opened");
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("blanks") << "   \t "
                            << "";
    QTest::newRow("padded") << "  https://example.org/after  "
                            << "https://example.org/after";
}

void TstStartup::productUrl()
{
    QFETCH(QString, configured);
    QFETCH(QString, opened);
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    AppStartup::openProductUrl(configured);
    // The handler is removed before the comparisons, because a failing QCOMPARE leaves the
    // function at once and the recorder is destroyed with it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(recorder.opened.first(), QUrl(opened));
}

void TstStartup::fontFallsBackToSystemFont()
{
    // No family is configured for any language: the system font stays and the log says so.
    const QFont before = QApplication::font();
    // A precondition for the rest: with a family configured for this language the fallback would
    // not be reached.
    QVERIFY(MainWindowBase::appFontConf(QStringLiteral("de")).isEmpty());
    QString family;
    const QByteArray log = loggedBy([&] { family = AppStartup::chooseApplicationFont(QStringLiteral("de")); });
    QCOMPARE(family, QString());
    QCOMPARE(QApplication::font(), before);
    QVERIFY(log.contains("config font not exit, use sys font!!!"));

    // The lookup ignores letter case and knows no empty or made-up family.
    const QStringList families = QFontDatabase().families();
    QVERIFY(!families.isEmpty());
    QVERIFY(MainWindowBase::fontExist(families.first().toUpper()));
    QVERIFY(!MainWindowBase::fontExist(QString()));
    QVERIFY(!MainWindowBase::fontExist(QStringLiteral("No Such Family 7f3a")));
}

void TstStartup::logFileHoldsVersionAndRegistersLogs()
{
    AppStartup::openLogFiles();
    const QByteArray log = testfiles::readFile(Utils::getAppLogPath());
    const QByteArray version = QStringLiteral("version %1-%2")
                                   .arg(RyProductInfo::productVersion(), RyProductInfo::programVersion())
                                   .toUtf8();
    QVERIFY2(log.contains(version), log.constData());
    // Ties this check to Qt 5; a build with another major version has to change the expected text.
    QVERIFY(log.contains("Qt version Qt5"));

    const QStringList paths = RySettings::logPaths();
    // The order counts as well as the number: application log first, then the log folder, then the
    // daemon's log.
    QCOMPARE(paths.size(), 3);
    QCOMPARE(paths.at(0), Utils::getAppLogPath());
    QVERIFY(paths.at(1).endsWith(QStringLiteral("/Log Files/")));
    QVERIFY(paths.at(2).endsWith(QStringLiteral("/XPCTaskDaemon.log")));
}

void TstStartup::followThemeReadsAlikeEverywhere_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("follows");
    QTest::newRow("never chosen") << QVariant() << false;
    QTest::newRow("chosen") << QVariant(true) << true;
}

// Start-up logs the choice that the preferences show and the recording settings hold.
void TstStartup::followThemeReadsAlikeEverywhere()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, follows);
    QTemporaryDir folder;
    RySettings::setStorePath(folder.filePath(QStringLiteral("settings.ini")));
    // An invalid variant means the key is not written at all, so the expected false has to come
    // from the default.
    if (stored.isValid())
        RySettings::setApplicationParam(QStringLiteral("FollowSystemTheme"), stored);
    const QByteArray log = loggedBy([] { AppStartup::applySkin(); });
    QVERIFY2(log.contains(QByteArray("bFollowTheme = [") + (follows ? "1]" : "0]")), log.constData());
    QCOMPARE(RecordParameter::instance()->isFollowTheme(), follows);
    // Dropping the instance makes the next row build its recording settings anew from its own
    // store.
    RecordParameter::release();
    RySettings::setStorePath(QString());
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
