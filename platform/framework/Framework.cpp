#include "Framework.h"

#include "Log.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QIcon>

void (*Framework::m_pLog)(char* line) = nullptr;
std::unique_ptr<QApplication> Framework::s_application;
bool Framework::s_aboutIconShown = true;
bool Framework::s_servicesStarted = false;

bool Framework::init(int mode, int& argc, char** argv, int options)
{
    Q_UNUSED(mode)
    Q_UNUSED(options)
    if (!QCoreApplication::instance()) {
        // The program scales its fixed sizes by RyResourceMgr::getZoomDPI() and hands screen
        // coordinates to the engine in physical pixels; Qt's own scaling would apply twice.
        QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling);
        // The program paints everything with QPainter. With an OpenGL integration every window
        // would pick a GL visual, which loads the GL driver (some 50 MB, and a software renderer's
        // compiler under a virtual display) for nothing. The user's own choice stands.
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        s_application = std::make_unique<QApplication>(argc, argv);
    }
    const QString nativeName = RyProductInfo::productNativeName();
    QCoreApplication::setOrganizationName(nativeName);
    QCoreApplication::setApplicationName(nativeName);
    QCoreApplication::setApplicationVersion(RyProductInfo::productVersion());
    const QIcon icon(RyResourceMgr::applicationLargeIconPath());
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
    writeLog(QStringLiteral("framework initialised for %1").arg(nativeName));
    return true;
}

bool Framework::isAppUsedToPopUrl()
{
    return false;
}

void Framework::setAboutIcnShow(bool show)
{
    s_aboutIconShown = show;
}

bool Framework::isAboutIcnShow()
{
    return s_aboutIconShown;
}

bool Framework::forceUpdatedCheck(UpdateCallback callback)
{
    Q_UNUSED(callback)
    return true;
}

void Framework::startService()
{
    if (s_servicesStarted)
        return;
    s_servicesStarted = true;
    writeLog(QStringLiteral("framework services started"));
}

void Framework::uninit()
{
    if (s_servicesStarted)
        writeLog(QStringLiteral("framework services stopped"));
    s_servicesStarted = false;
    s_application.reset();
}

void Framework::customizeWidgetStyle(QWidget* widget)
{
    auto* view = qobject_cast<QAbstractScrollArea*>(widget);
    if (!view)
        return;
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void Framework::writeLog(const QString& line)
{
    QByteArray text = line.toLocal8Bit();
    if (m_pLog)
        m_pLog(text.data());
    else
        Log("Framework", 1, "%s", text.constData());
}
