/*
 * Does one of two jobs in run(), chosen by m_bSaveOnly, which onSetSaveImgEdited() sets. render()
 * paints the shadow before the opacity, so the opacity covers picture and shadow alike. The
 * members are shared without a lock: setters belong before start(), getters after the thread has
 * ended.
 */
#include "ApplyWMEditThread.h"

#include "Log.h"
#include "WaterMarkDataManage.h"
#include "WatermarkPicture.h"

#include <QFile>

#include <utility>

ApplyWMEditThread::ApplyWMEditThread(QObject* parent)
    : QThread(parent)
{
}

void ApplyWMEditThread::onSetParam(const QString& path, const ShadowParam& shadow, double opacity, bool save)
{
    m_strImgPath = path;
    m_shadow = shadow;
    m_dOpacity = opacity;
    m_bSave = save;
}

void ApplyWMEditThread::onSetSaveImgEdited(const QImage& image)
{
    m_saveImgEdited = image;
    m_bSaveOnly = true;
}

void ApplyWMEditThread::onSetSaveImgEditedPath(const QString& path)
{
    m_strSavedImgPath = path;
}

void ApplyWMEditThread::run()
{
    if (m_bSaveOnly)
        saveAsCachePicture(m_saveImgEdited);
    else
        render();
}

void ApplyWMEditThread::render()
{
    WatermarkPicture::Result read = WatermarkPicture::read(m_strImgPath);
    m_imgEdited = std::move(read.picture);
    m_refusal = std::move(read.refusal);
    if (m_imgEdited.isNull()) {
        // Drops a path set earlier, so a failed read does not look like a saved result.
        m_strSavedImgPath.clear();
        return;
    }
    if (m_shadow.m_bShadow)
        m_imgEdited = WaterMarkDataManage::applyShadow(m_imgEdited, m_shadow);
    if (m_dOpacity != 1.0)
        m_imgEdited = WaterMarkDataManage::onApplyOpacityImg(m_imgEdited, m_dOpacity);
    if (m_bSave)
        m_strSavedImgPath = saveAsCachePicture(m_imgEdited);
}

QString ApplyWMEditThread::saveAsCachePicture(const QImage& image)
{
    const QString path = WaterMarkDataManage::cachePicturePath();
    if (path.isEmpty())
        return QString();
    // Removed first, so a failed save leaves no earlier picture to be taken for this one.
    QFile::remove(path);
    if (image.save(path))
        return path;
    Log("WaterMarkDataManage", 2, "watermark picture cannot be saved to %s", qUtf8Printable(path));
    return QString();
}
