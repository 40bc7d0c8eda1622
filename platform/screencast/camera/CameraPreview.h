#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <mutex>

class QWidget;

namespace screencast {
class ViewPictureSurface;
}

namespace screencast::camera {

// A camera's live picture in the program's view. The camera's thread fits each
// picture to the view and hands it over; the UI thread paints the newest one.
// Nothing queues: a picture that comes before the one before it was painted
// replaces it. Lives on the UI thread; the view, and the surface in it, may go
// before this object, which then shows nothing.
class CameraPreview final : public QObject {
public:
    explicit CameraPreview(QWidget* view);
    ~CameraPreview() override;

    // The size to show a picture of pictureSize at: fitted into the view,
    // keeping its shape; empty when the view is gone. Any thread.
    QSize fittedSize(QSize pictureSize) const;
    // Shows picture next. Any thread.
    void show(QImage picture);

private:
    void paintNewest();

    QPointer<ViewPictureSurface> m_surface; // UI thread

    mutable std::mutex m_mutex;
    QSize m_viewSize; // as the UI thread saw it last
    QImage m_newest; // not painted yet
    bool m_paintPosted = false;
};

} // namespace screencast::camera
