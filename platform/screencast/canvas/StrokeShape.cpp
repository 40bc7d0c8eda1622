/*
 * Collects the pointer's path as points and paints it as one round-ended line, in colour or as an
 * eraser.
 */
#include "canvas/StrokeShape.h"

#include <QPainter>

using screencast::StrokeShape;

StrokeShape::StrokeShape(Kind kind, const QPointF& start, double penWidth, const QColor& color)
    : m_kind(kind)
    , m_points({ start })
    , m_penWidth(penWidth)
    , m_color(color)
{
}

void StrokeShape::extend(const QPointF& point)
{
    if (point != m_points.last())
        m_points.append(point);
}

QRect StrokeShape::bounds() const
{
    // Half the line lies outside the points: a width of 6 gives a margin of 3 + 2 = 5.
    const double margin = m_penWidth / 2 + kEdgeSpillPx;
    return m_points.boundingRect().adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

void StrokeShape::paint(QPainter& painter) const
{
    // The eraser's pixels become transparent whatever colour it has.
    if (m_kind == Kind::Eraser)
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(
        m_kind == Kind::Eraser ? QColor(Qt::black) : m_color, m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A press without a move leaves one point, which a polyline would not show.
    if (m_points.size() == 1)
        painter.drawPoint(m_points.first());
    else
        painter.drawPolyline(m_points);
}
