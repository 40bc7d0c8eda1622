/*
 * Answers questions about the product from an ini file built into the program's resources. The
 * static getters add a group name to their key and go through value() on the single instance,
 * which opens the file on first success and keeps it open. extendParam() differs in that it looks
 * first in a map of overrides kept in memory and guarded by a mutex. Every getter takes a default,
 * returned when the key or the whole file is absent.
 */
#include "RyProductInfo.h"

#include "Framework.h"

#include <QFile>
#include <QMutexLocker>

namespace {
// The ":/" prefix makes this a Qt resource path, not a place on disk.
const char* const kProductFile = ":/product/product.ini";
const char* const kProductGroup = "Product/";
const char* const kExtendGroup = "ExtendParam/";
} // namespace

RyProductInfo::RyProductInfo() = default;

RyProductInfo* RyProductInfo::instance()
{
    // Built on the first call; C++ guarantees that this happens once even when threads race to it.
    static RyProductInfo info;
    return &info;
}

QString RyProductInfo::value(const QString& key, const QString& defaultValue)
{
    // Loaded on first use that finds the file: the file lives in the resources library, which the
    // program registers with Q_INIT_RESOURCE, possibly after something asked for product data.
    if (!m_product) {
        // A missing file is not remembered as final: each call checks again, so values appear once
        // the resources are registered. Only the log message is limited to one.
        if (!QFile::exists(kProductFile)) {
            if (m_missingLogged)
                return defaultValue;
            m_missingLogged = true;
            Framework::writeLog(QStringLiteral("product info: %1 is missing; are the resources initialised?")
                                    .arg(QLatin1String(kProductFile)));
            return defaultValue;
        }
        m_product = std::make_unique<QSettings>(QString::fromLatin1(kProductFile), QSettings::IniFormat);
        // The codec has to be set before the first value is read, or non-ASCII names would be
        // decoded wrongly.
        m_product->setIniCodec("UTF-8");
    }
    return m_product->value(key, defaultValue).toString();
}

QString RyProductInfo::productName(const QString& defaultValue)
{
    // The group and key join into "Product/productName", which QSettings reads as productName in
    // the [Product] section. The getters below work the same way.
    return instance()->value(QLatin1String(kProductGroup) + "productName", defaultValue);
}

QString RyProductInfo::productNativeName(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "productNativeName", defaultValue);
}

QString RyProductInfo::productVersion(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "productVersion", defaultValue);
}

QString RyProductInfo::programVersion(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "programVersion", defaultValue);
}

QString RyProductInfo::companyFullName(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "companyFullName", defaultValue);
}

QString RyProductInfo::brand(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "brand", defaultValue);
}

QString RyProductInfo::productID(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "productID", defaultValue);
}

QString RyProductInfo::affiliateID(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "affiliateID", defaultValue);
}

QString RyProductInfo::GUID(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "GUID", defaultValue);
}

QString RyProductInfo::defaultLanguage(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "defaultLanguage", defaultValue);
}

QString RyProductInfo::defaultSkin(const QString& defaultValue)
{
    return instance()->value(QLatin1String(kProductGroup) + "defaultSkin", defaultValue);
}

QString RyProductInfo::extendParam(const QString& key, const QString& defaultValue)
{
    RyProductInfo* info = instance();
    {
        // The lock is held just for the map lookup, and the value is copied out before it is
        // released; the file is read without it.
        QMutexLocker lock(&info->m_overridesMutex);
        const auto found = info->m_extendOverrides.constFind(key);
        // Presence decides, not content: an override set to an empty string still wins over the
        // file.
        if (found != info->m_extendOverrides.cend())
            return *found;
    }
    return info->value(QLatin1String(kExtendGroup) + key, defaultValue);
}

void RyProductInfo::setExtendParamOverride(const QString& key, const QString& value)
{
    RyProductInfo* info = instance();
    QMutexLocker lock(&info->m_overridesMutex);
    // A second override for the same key replaces the first. The ini file is not touched.
    info->m_extendOverrides.insert(key, value);
}

void RyProductInfo::clearExtendParamOverrides()
{
    RyProductInfo* info = instance();
    QMutexLocker lock(&info->m_overridesMutex);
    // From here on extendParam() answers from the file again, or with the caller's default.
    info->m_extendOverrides.clear();
}

bool RyProductInfo::isM1Chip()
{
    return false;
}
