#pragma once

#include <QMap>
#include <QMutex>
#include <QSettings>
#include <QString>

#include <memory>

// Read-only product data from the compiled-in ":/product/product.ini". Each getter returns its
// value, or the given default when the product file has none. All operations are static so that
// both RyProductInfo::op() and RyProductInfo::instance()->op() work.
class RyProductInfo {
public:
    static RyProductInfo* instance();

    static QString productName(const QString& defaultValue = QString());
    static QString productNativeName(const QString& defaultValue = QString());
    static QString productVersion(const QString& defaultValue = QString());
    static QString programVersion(const QString& defaultValue = QString());
    static QString companyFullName(const QString& defaultValue = QString());
    static QString brand(const QString& defaultValue = QString());
    static QString productID(const QString& defaultValue = QString());
    static QString affiliateID(const QString& defaultValue = QString());
    static QString GUID(const QString& defaultValue = QString());
    static QString defaultLanguage(const QString& defaultValue = QString());
    static QString defaultSkin(const QString& defaultValue = QString());
    // A product parameter of the [ExtendParam] group by key.
    static QString extendParam(const QString& key, const QString& defaultValue = QString());
    // Tests give a product parameter a value of their own, which extendParam returns instead of
    // the product file's; clearing drops every such value.
    static void setExtendParamOverride(const QString& key, const QString& value);
    static void clearExtendParamOverrides();
    // Apple-silicon machines only; never true on Linux.
    static bool isM1Chip();

private:
    RyProductInfo();
    QString value(const QString& key, const QString& defaultValue);

    std::unique_ptr<QSettings> m_product;
    bool m_missingLogged = false;
    QMutex m_overridesMutex;
    QMap<QString, QString> m_extendOverrides;
};
