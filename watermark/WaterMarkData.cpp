/*
 * Builds the default watermark record and compares records; construction goes through the
 * WaterMarkDataManage singleton and may create the manager, the library folder and the default
 * picture on disk.
 */
#include "WaterMarkData.h"

#include "RyProductInfo.h"
#include "WaterMarkDataManage.h"

#include <QCoreApplication>
#include <QFile>

namespace {

constexpr int kDefaultPointSize = 24;

// The library's default picture, copied from the program's own on first use. A copy of a compiled-in
// file is read-only; the library owns it, so it is made writable.
QString defaultPicturePath()
{
    const QString resource = WaterMarkDataManage::resourcePicturePath();
    // With true the name stays WaterMark.png even when that file exists; false would give
    // WaterMark1.png next, and so another copy for each record built.
    const QString path = WaterMarkDataManage::instance()->getWaterMarkPngSavePath(true, "WaterMark", "png");
    if (path.isEmpty())
        return resource;
    if (QFile::exists(path))
        return path;
    if (!QFile::copy(resource, path))
        return resource;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return path;
}

} // namespace

WaterMarkData::WaterMarkData()
    : m_strWaterMarkName(QCoreApplication::translate("WaterMarkData", "Vuviro Vudorave"))
    , m_strWatermarkText(RyProductInfo::productNativeName(QString()))
    , m_strWaterMarkPath(defaultPicturePath())
{
    // fromJson keeps this size when the stored one is missing or not positive.
    m_font.setPointSize(kDefaultPointSize);
}

// Both m_bPic flags are known equal by the time the path is reached, so testing this side's is
// enough.
bool WaterMarkData::operator==(const WaterMarkData& other) const
{
    // ShadowParam has no operator== of its own: a field added to it must be compared here too.
    const ShadowParam& shadow = m_shadowParam;
    const ShadowParam& otherShadow = other.m_shadowParam;
    return m_strWaterMarkName == other.m_strWaterMarkName && m_bPic == other.m_bPic && m_lstMargin == other.m_lstMargin
        && m_ItemSize == other.m_ItemSize && m_strWatermarkText == other.m_strWatermarkText && m_font == other.m_font
        && m_clrTextWatermark == other.m_clrTextWatermark && (!m_bPic || m_strWaterMarkPath == other.m_strWaterMarkPath)
        && m_nOpacity == other.m_nOpacity && shadow.m_bShadow == otherShadow.m_bShadow
        && shadow.m_clrShadow == otherShadow.m_clrShadow && shadow.m_OffsetX == otherShadow.m_OffsetX
        && shadow.m_OffsetY == otherShadow.m_OffsetY && shadow.m_Blur == otherShadow.m_Blur;
}
