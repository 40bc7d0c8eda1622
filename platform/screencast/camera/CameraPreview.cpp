#include "camera/CameraPreview.h"

#include "core/PictureSurface.h"

using screencast::camera::CameraPreview;

CameraPreview::CameraPreview(QWidget* view)
    : m_surface(new ViewPictureSurface(view))
    , m_viewSize(m_surface->size())
{
}

// The surface belongs to the program's view; it may be gone already.
CameraPreview::~CameraPreview()
{
    delete m_surface.data();
}

QSize CameraPreview::fittedSize(QSize pictureSize) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_viewSize.isEmpty())
        return QSize();
    return pictureSize.scaled(m_viewSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void CameraPreview::show(QImage picture)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_newest = std::move(picture);
    if (std::exchange(m_paintPosted, true))
        return;
    // Posted to this object, which the camera owns: a view deleted meanwhile takes nothing with it.
    QMetaObject::invokeMethod(this, &CameraPreview::paintNewest, Qt::QueuedConnection);
}

void CameraPreview::paintNewest()
{
    QImage newest;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        newest = std::exchange(m_newest, QImage());
        m_paintPosted = false;
        m_viewSize = m_surface ? m_surface->size() : QSize();
    }
    if (m_surface)
        m_surface->setPicture(newest);
}
