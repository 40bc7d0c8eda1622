#include "AppStartup.h"
#include "Framework.h"
#include "LogHooks.h"
#include "MainWindowBase.h"
#include "RYGA.h"
#include "ReopenNotice.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"
#include "RySettings.h"
#include "SingleInstance.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/Utils.h"
#include "scheduler/TaskManage.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

// Resources live in a static library; without this the compiled-in files are silently missing.
// Outside any namespace: the macro declares the resource library's global initialiser.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {
// Another instance holds the program: say so, then ask it to come forward. The box stays above
// the other instance's windows (a region box, a recording's overlays), so it never waits unseen.
void reportRunningInstance()
{
    const QString product = RyProductInfo::productName();
    QMessageBox box(QMessageBox::Warning, product,
        QCoreApplication::translate("FrameworkExt", "%1 is running").arg(product), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    ReopenNotice::send(ReopenNotice::socketPath(RyProductInfo::productNativeName()));
}

// From the frame window's construction to its destruction: shows it, runs the event loop and
// returns its code.
int runFrameWindow()
{
    void* pool = Utils::createAutoreleasePool();
    int exitCode = 0;
    {
        MainWindowBase frame(nullptr);
        frame.setLargeIcon(RyResourceMgr::applicationLargeIconPath());
        Framework::startService();
        frame.loadDefaultWindowPos(0, 0, true);
        frame.adjustSize();
        frame.show();
        // Once the frame is on the screen: a recording the last run left unsaved is offered first.
        QTimer::singleShot(0, &frame, [&frame] { frame.checkUnSaveFile(); });
        RYGA::CEIP(QStringLiteral("main_entry"), QStringLiteral("main_window_show"), 2, QString(), 0);
        AppStartup::openProductUrl(RyProductInfo::extendParam(QStringLiteral("previewPostUrl")));

        ReopenNotice reopen;
        QObject::connect(&reopen, &ReopenNotice::reopenRequested, &frame, &MainWindowBase::onReopenRequested);
        reopen.listen(ReopenNotice::socketPath(RyProductInfo::productNativeName()));

        frame.setAppEventLoopStarted();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        exitCode = QApplication::exec();

        AppStartup::openProductUrl(RyProductInfo::extendParam(QStringLiteral("previewPostUrlEx")));
        Utils::releaseAutoreleasePool(pool);
    }
    return exitCode;
}
} // namespace

// The program's whole life: start-up in a fixed order, the event loop, and the teardown.
extern "C" __attribute__((visibility("default"))) int main_entry(int argc, char** argv)
{
    initResources();
    static int s_argc = argc; // the application object keeps a reference to the count
    Framework::init(0, s_argc, argv, 0);
    if (Framework::isAppUsedToPopUrl()) {
        qDebug() << "isAppUsedToPopUrl";
        return 0;
    }

    SingleInstance instance(RyProductInfo::productNativeName());
    if (instance.acquire() == SingleInstance::Outcome::AlreadyRunning) {
        reportRunningInstance();
        Framework::uninit();
        qDebug() << "bRunning";
        return 0;
    }

    Framework::m_pLog = FrameworkCallBackLog;
    AppStartup::reportSettingsProblems(true);
    AppStartup::applyAboutIconSetting(RyProductInfo::extendParam(QStringLiteral("isAboutIconShow")));
    const QString language = RySettings::currentLanguage(RyProductInfo::defaultLanguage());
    RyResourceMgr::setCurrentLanguage(language);
    if (!Framework::forceUpdatedCheck(nullptr)) {
        qDebug() << "forceUpdatedCheck";
        Framework::uninit();
        return 0;
    }
    AppStartup::chooseApplicationFont(language);
    qInstallMessageHandler(myMessageOutput);
    AppStartup::openLogFiles();
    // A run that ended while recording may have left the desktop's dock hidden: it comes back.
    OSServiceUtils::setDockHide(true);
    TaskManage::instance()->connectXPCServer();
    RYGA::startService(4);
    RYGA::startOneceTimeCheck();
    AppStartup::applySkin();

    const int exitCode = runFrameWindow();

    RYGA::stopService();
    AppStartup::reportSettingsProblems(false);
    Framework::uninit();
    return exitCode;
}
