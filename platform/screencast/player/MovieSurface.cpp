/*
 * Paints the movie's picture through its base class and lays the loading note on top, reporting
 * size changes and the first picture painted.
 */
#include "player/MovieSurface.h"

#include <QPainter>
#include <QResizeEvent>

screencast::player::MovieSurface::MovieSurface(QWidget* parent)
    : PictureSurface(parent)
{
    setObjectName(QStringLiteral("playerSurface"));
}

void screencast::player::MovieSurface::setLoading(bool loading)
{
    m_loading = loading;
    update();
}

void screencast::player::MovieSurface::paintEvent(QPaintEvent* event)
{
    PictureSurface::paintEvent(event);
    if (m_loading) {
        QPainter painter(this);
        const QString note = tr("Loading…");
        const QRect box = painter.fontMetrics().boundingRect(note).adjusted(-12, -6, 12, 6);
        // The text's bounding box does not start at zero, so its own center is subtracted to bring
        // it to the middle of the widget.
        const QRect placed(rect().center() - box.center(), box.size());
        // Dark under the note, so it reads over any picture.
        painter.fillRect(placed, QColor(0, 0, 0, 160));
        painter.setPen(QColor(230, 230, 230));
        painter.drawText(placed, Qt::AlignCenter, note);
    }
    // A paint with only the note, before a picture has come, does not count.
    if (!m_pictureShown && !picture().isNull()) {
        m_pictureShown = true;
        emit firstPictureShown();
    }
}

void screencast::player::MovieSurface::resizeEvent(QResizeEvent* event)
{
    emit resized(event->size());
}
