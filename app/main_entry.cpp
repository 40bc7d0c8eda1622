#include "Framework.h"
#include "Log.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"

#include <QDir>
#include <QFile>

// Resources live in a static library; without this the compiled-in files are silently missing.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

// The program's whole life. Until the frame window exists, a run initialises the framework,
// opens the log, records the version and ends.
extern "C" __attribute__((visibility("default"))) int main_entry(int argc, char** argv)
{
    initResources();
    static int s_argc = argc; // the application object keeps a reference to the count
    if (!Framework::init(0, s_argc, argv, 0))
        return 1;

    const QString logPath = QDir::toNativeSeparators(RyResourceMgr::productDataDir() + "/sr.log");
    SetLogfile(QFile::encodeName(logPath).constData());
    SetLogLevel(1);
    Log("MAIN", 1, "version %s-%s", RyProductInfo::productVersion().toUtf8().constData(),
        RyProductInfo::programVersion().toUtf8().constData());
    Log("MAIN", 1, "Qt version Qt5");

    Framework::uninit();
    return 0;
}
