#include "NsImageViewWidget.h"

#include <QPainter>

NsImageViewWidget::NsImageViewWidget(QWidget* parent)
    : QWidget(parent)
{
}

void NsImageViewWidget::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void NsImageViewWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    if (m_image.isNull())
        return;
    QSize shown = m_image.size();
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
