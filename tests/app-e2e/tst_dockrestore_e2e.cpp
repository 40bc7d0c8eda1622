#include "RunningProgram.h"
#include "RySettings.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/OSServiceUtils.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString kHidden = QStringLiteral("2");

// The panel's automatic hiding as xfconf-query tells it; empty when it is not set.
QString autoHideOf(int panel)
{
    QProcess query;
    query.start(QStringLiteral("xfconf-query"),
        { "-c", "xfce4-panel", "-p", QStringLiteral("/panels/panel-%1/autohide-behavior").arg(panel) });
    if (!query.waitForFinished(10000) || query.exitCode() != 0)
        return QString();
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

bool xfconf(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xfconf-query"), QStringList { "-c", "xfce4-panel" } + arguments) == 0;
}

} // namespace

// A run that ended while recording left Xfce's panels hidden: the program's next start puts them
// back, from what the hiding kept in the settings file.
class TstDockRestoreE2e : public QObject {
    Q_OBJECT

private slots:
    void startPutsBackWhatACrashedRunHid();
};

void TstDockRestoreE2e::startPutsBackWhatACrashedRunHid()
{
    QVERIFY(xfconf({ "-p", "/panels", "-n", "-a", "-t", "int", "-s", "1", "-t", "int", "-s", "2" }));
    QVERIFY(xfconf({ "-p", "/panels/panel-1/autohide-behavior", "-n", "-t", "uint", "-s", "1" }));
    // The run that crashed, in the program's own settings file.
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    OSServiceUtils::setDockHide(false);
    QCOMPARE(autoHideOf(1), kHidden);
    QCOMPARE(autoHideOf(2), kHidden);

    qunsetenv("XDG_CURRENT_DESKTOP");
    RunningProgram program(QStringLiteral(VUDORAVE_HOST_PROGRAM),
        QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/program.log"));
    QVERIFY(program.waitForWindow(programlayout::FrameSize, 60000));
    QCOMPARE(autoHideOf(1), QStringLiteral("1"));
    QCOMPARE(autoHideOf(2), QString());
    RySettings::setStorePath(RySettings::storePath());
    QCOMPARE(Settings::text(SettingsKeys::kDockOriginals), QString());
}

QTEST_MAIN(TstDockRestoreE2e)
#include "tst_dockrestore_e2e.moc"
