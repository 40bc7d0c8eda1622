/*
 * Switches the program's language and skin at run time and tells where its folders and compiled-in
 * resources are. Both switches work on one shared instance, created on first use, which holds the
 * current names and the installed translator; each stores its choice through RySettings and then
 * emits its signal. A language is taken over even when its translation fails to load, while a skin
 * whose file cannot be opened changes nothing. The folder and path queries use none of that state.
 */
#include "RyResourceMgr.h"

#include "Framework.h"
#include "RyProductInfo.h"
#include "RySettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

namespace {
const double kReferenceDpi = 96.0;

QString nativeName()
{
    return RyProductInfo::productNativeName();
}

QString createdFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location) + QLatin1Char('/') + nativeName();
    // mkpath also succeeds when the folder already exists. After a failure the path is returned
    // all the same, so a caller cannot take the folder for granted.
    if (!QDir().mkpath(folder))
        Framework::writeLog(QStringLiteral("resources: cannot create folder %1").arg(folder));
    return folder;
}
} // namespace

RyResourceMgr::RyResourceMgr() = default;

RyResourceMgr* RyResourceMgr::instance()
{
    static RyResourceMgr manager;
    return &manager;
}

double RyResourceMgr::getZoomDPI()
{
    const QScreen* screen
        = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    // Without a GUI application there is no screen to ask, and sizes stay unscaled.
    if (!screen)
        return 1.0;
    // For example, 144 dpi gives 144 / 96 = 1.5.
    const double zoom = screen->logicalDotsPerInch() / kReferenceDpi;
    return zoom > 0.0 ? zoom : 1.0;
}

QString RyResourceMgr::currentLanguage()
{
    // Empty until setCurrentLanguage has run; the stored choice is not read here.
    return instance()->m_language;
}

bool RyResourceMgr::setCurrentLanguage(const QString& language)
{
    RyResourceMgr* self = instance();
    // The old translator goes first, so a language without a file shows the source texts and not
    // the previous language.
    if (self->m_translator) {
        QCoreApplication::removeTranslator(self->m_translator.get());
        self->m_translator.reset();
    }
    self->m_language = language;
    RySettings::setCurrentLanguage(language);

    // A missing file counts as success; only a file that fails to load gives false.
    bool loaded = true;
    const QString file = QStringLiteral(":/translations/%1_%2.qm").arg(nativeName(), language);
    if (QFile::exists(file)) {
        auto translator = std::make_unique<QTranslator>();
        loaded = translator->load(file);
        if (loaded && QCoreApplication::instance()) {
            QCoreApplication::installTranslator(translator.get());
            self->m_translator = std::move(translator);
        }
        if (!loaded)
            Framework::writeLog(QStringLiteral("resources: cannot load translation %1").arg(file));
    }
    // Emitted after the translator is installed, so slots that fetch their texts again get the new
    // language.
    emit self->languageChanged(language);
    return loaded;
}

QString RyResourceMgr::currentSkin()
{
    return instance()->m_skin;
}

bool RyResourceMgr::setCurrentSkin(const QString& skin)
{
    RyResourceMgr* self = instance();
    QFile styleSheet(QStringLiteral(":/skins/%1.qss").arg(skin));
    if (skin.isEmpty() || !styleSheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Framework::writeLog(QStringLiteral("resources: no skin \"%1\"; the style stays").arg(skin));
        return false;
    }
    const QString text = QString::fromUtf8(styleSheet.readAll());
    // Without a QApplication there is nothing to style, but the skin is still remembered.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        application->setStyleSheet(text);
    self->m_skin = skin;
    RySettings::setCurrentSkin(skin);
    emit self->skinChanged(skin);
    return true;
}

QString RyResourceMgr::productDataDir()
{
    return createdFolder(QStandardPaths::GenericDataLocation);
}

QString RyResourceMgr::productTempDir()
{
    return createdFolder(QStandardPaths::TempLocation);
}

QString RyResourceMgr::applicationDataDir()
{
    // /proc/self/exe names the real program, also through a symbolic link and before an
    // application object exists.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/" VUDORAVE_DATADIR_FROM_BIN));
}

QString RyResourceMgr::resourcesPath()
{
    return QStringLiteral(":");
}

QString RyResourceMgr::productResourceRoot()
{
    return QStringLiteral(":/product");
}

QString RyResourceMgr::applicationLargeIconPath()
{
    return QStringLiteral(":/product/appicon.svg");
}
