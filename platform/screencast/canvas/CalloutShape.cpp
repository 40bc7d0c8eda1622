/*
 * Measures a numbered disc once, in the constructor, and draws it from that. bounds() and paint()
 * both start from disc(), so the reported area and the drawing stay together.
 */
#include "canvas/CalloutShape.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using screencast::CalloutShape;

namespace {

// The disc against the number's height, so that one or two digits sit well inside.
constexpr double kDiscPerNumberSize = 2.0;
// Room around a number too long for that disc, in number heights.
constexpr double kLongNumberPadding = 0.6;

} // namespace

CalloutShape::CalloutShape(const QPointF& centre, int number, double numberSizePx, const QColor& numberColor,
    const QColor& discColor, const QString& fontFamily)
    : m_centre(centre)
    , m_number(number)
    , m_font(fontFamily)
    , m_numberColor(numberColor)
    , m_discColor(discColor)
{
    // QFont takes only pixel sizes above zero, so smaller requests become 1.
    const double sizePx = std::max(1.0, numberSizePx);
    m_font.setPixelSize(qRound(sizePx));
    m_font.setBold(true);
    const double textWidth = QFontMetricsF(m_font).horizontalAdvance(QString::number(number));
    // At size 20 the disc is 40 across; a number 22 wide needs only 22 + 12 = 34 and keeps that,
    // while one 35 wide widens it to 47.
    m_diameter = std::max(kDiscPerNumberSize * sizePx, textWidth + kLongNumberPadding * sizePx);
}

QRectF CalloutShape::disc() const
{
    QRectF disc(0, 0, m_diameter, m_diameter);
    disc.moveCenter(m_centre);
    return disc;
}

QRect CalloutShape::bounds() const
{
    // toAlignedRect rounds outwards, so partly covered edge pixels stay inside.
    return disc().adjusted(-kEdgeSpillPx, -kEdgeSpillPx, kEdgeSpillPx, kEdgeSpillPx).toAlignedRect();
}

void CalloutShape::paint(QPainter& painter) const
{
    const QRectF area = disc();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_discColor);
    painter.drawEllipse(area);
    // The disc was drawn without a pen to have no outline, but text needs one to show.
    painter.setPen(m_numberColor);
    painter.setFont(m_font);
    painter.drawText(area, Qt::AlignCenter, QString::number(m_number));
}
