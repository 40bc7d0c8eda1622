#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>

#include <memory>

// Languages, skins and the product's folders. Skins are style sheets ":/skins/<name>.qss";
// languages are translation files ":/translations/<native name>_<language>.qm". All operations
// are static so that both RyResourceMgr::op() and RyResourceMgr::instance()->op() work.
class RyResourceMgr : public QObject {
    Q_OBJECT
public:
    static RyResourceMgr* instance();

    // The pixel scale by which fixed widget sizes are multiplied (1.0 at 96 dpi).
    static double getZoomDPI();

    static QString currentLanguage();
    // Makes the language current, loads its translations when there are any and remembers it in
    // the settings. Returns false when a translation file exists but cannot be loaded.
    static bool setCurrentLanguage(const QString& language);

    static QString currentSkin();
    // Loads ":/skins/<skin>.qss" as the application's style sheet and remembers the skin. An
    // unknown skin changes nothing and returns false.
    static bool setCurrentSkin(const QString& skin);

    // The product's data folder (the generic data location + "/" + native name) and temporary
    // folder (the temporary location + "/" + native name), created when missing.
    static QString productDataDir();
    static QString productTempDir();
    // The folder of the files the program reads or runs, "<running program's folder>/../share/<name>":
    // the build tree stages it there as an installation puts it. Answered whether or not it exists.
    static QString applicationDataDir();

    // The root of the compiled-in resources (":"), so resourcesPath() + "/clrsTab/clrsTab.json"
    // names a resource; productResourceRoot() is the product's own resource folder.
    static QString resourcesPath();
    static QString productResourceRoot();
    static QString applicationLargeIconPath();

signals:
    void skinChanged(const QString& skin);
    void languageChanged(const QString& language);

private:
    RyResourceMgr();

    QString m_language;
    QString m_skin;
    std::unique_ptr<QTranslator> m_translator;
};
