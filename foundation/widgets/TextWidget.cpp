/*
 * Paints a stored text from the top left corner, wrapped at the widget's width, in the parent's
 * font.
 */
#include "TextWidget.h"

#include <QPainter>
#include <QTextOption>

TextWidget::TextWidget(QWidget* parent)
    : QWidget(parent)
{
}

void TextWidget::setText(const QString& text)
{
    m_text = text;
    ensurePolished();
}

void TextWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // A default-constructed QColor is invalid, so light gray applies until a valid colour is set.
    painter.setPen(m_tipColor.isValid() ? m_tipColor : QColor(Qt::lightGray));
    if (parentWidget())
        painter.setFont(parentWidget()->font());
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    painter.drawText(QRectF(0, 0, width(), height()), m_text, option);
}
