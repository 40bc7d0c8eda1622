/*
 * Draws box, ellipse, line and arrow from the same two points: the start stays put, and extend()
 * moves the end as the pointer goes. bounds() and paint() must agree, so reach() states how far
 * the ink goes past the points, and the arrow overrides it because its head is wider than its
 * shaft.
 */
#include "canvas/TwoPointShape.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

using screencast::ArrowShape;
using screencast::EllipseShape;
using screencast::LineShape;
using screencast::RectangleShape;
using screencast::TwoPointShape;

namespace {

// The arrow head's length: a base that keeps a slim arrow's head visible, plus some pen widths.
constexpr double kHeadBasePx = 10.0;
// A 4 px pen gives a head 10 + 3 * 4 = 22 px long and 22 * 0.7 = 15.4 px wide.
constexpr double kHeadPenWidths = 3.0;
// The head's width against its length.
constexpr double kHeadAspect = 0.7;

} // namespace

TwoPointShape::TwoPointShape(const QPointF& start, double penWidth, const QColor& color)
    : m_start(start)
    , m_end(start)
    , m_penWidth(penWidth)
    , m_color(color)
{
}

bool TwoPointShape::isEmpty() const
{
    return (m_end - m_start).manhattanLength() < 1.0;
}

double TwoPointShape::reach() const
{
    return m_penWidth / 2 + kEdgeSpillPx;
}

QRect TwoPointShape::bounds() const
{
    const double margin = reach();
    // Rounds outwards to whole pixels, so no partly covered edge pixel is left out.
    return box().adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

QPen TwoPointShape::pen(Qt::PenCapStyle cap, Qt::PenJoinStyle join) const
{
    return QPen(m_color, m_penWidth, Qt::SolidLine, cap, join);
}

void RectangleShape::paint(QPainter& painter) const
{
    painter.setPen(pen(Qt::SquareCap, Qt::MiterJoin));
    // The painter may still hold a brush, as ArrowShape::paint() leaves one set; without this the
    // outline would be filled.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box());
}

void EllipseShape::paint(QPainter& painter) const
{
    painter.setPen(pen(Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box());
}

void LineShape::paint(QPainter& painter) const
{
    painter.setPen(pen(Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(m_start, m_end);
}

double ArrowShape::headLength() const
{
    // A short arrow is all head.
    return std::min(kHeadBasePx + kHeadPenWidths * m_penWidth, QLineF(m_start, m_end).length());
}

double ArrowShape::reach() const
{
    // The head's corners stick out by half its width: 7.7 px with a 4 px pen, against 2 px for the
    // shaft. On a very short arrow the pen's half width is the larger.
    return std::max(TwoPointShape::reach(), headLength() * kHeadAspect / 2 + kEdgeSpillPx);
}

void ArrowShape::paint(QPainter& painter) const
{
    const QLineF shaft(m_start, m_end);
    const double length = shaft.length();
    // Dividing by a zero length would give no direction.
    if (length <= 0)
        return;
    const QPointF along = (m_end - m_start) / length;
    const QPointF across(-along.y(), along.x());
    const double head = headLength();
    const QPointF headBase = m_end - along * head;
    // The shaft stops inside the head, so its flat end never shows past the tip.
    painter.setPen(pen(Qt::FlatCap, Qt::RoundJoin));
    painter.drawLine(m_start, m_end - along * (head / 2));
    const QPointF halfWidth = across * (head * kHeadAspect / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawPolygon(QPolygonF({ m_end, headBase + halfWidth, headBase - halfWidth }));
}
