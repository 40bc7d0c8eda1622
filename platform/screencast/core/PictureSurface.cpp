/*
 * Paints the last picture set, letterboxed on black. The view variant covers its parent and
 * follows its size through an event filter.
 */
#include "core/PictureSurface.h"

#include <QEvent>
#include <QPainter>

screencast::PictureSurface::PictureSurface(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void screencast::PictureSurface::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void screencast::PictureSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    // A 1920x1080 picture in an 800x800 widget becomes 800x450, drawn 175 pixels from the top.
    const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

screencast::ViewPictureSurface::ViewPictureSurface(QWidget* view)
    : PictureSurface(view)
{
    setGeometry(view->rect());
    view->installEventFilter(this);
    show();
}

bool screencast::ViewPictureSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // False lets the view handle its own event as usual.
    return false;
}
