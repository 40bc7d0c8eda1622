#pragma once

#include "canvas/CanvasShape.h"

#include <QColor>
#include <QPolygonF>

namespace screencast {

// A free-hand stroke along the points the pointer went through: paint with the
// brush, or clear what lies under it with the eraser. A click is a dot.
class StrokeShape final : public CanvasShape {
public:
    enum class Kind { Brush, Eraser };

    StrokeShape(Kind kind, const QPointF& start, double penWidth, const QColor& color);

    void extend(const QPointF& point) override;
    bool isEmpty() const override { return false; }
    QRect bounds() const override;
    void paint(QPainter& painter) const override;

private:
    Kind m_kind;
    QPolygonF m_points;
    double m_penWidth;
    QColor m_color;
};

} // namespace screencast
