#pragma once

#include "canvas/CanvasShape.h"

#include <QColor>
#include <QPen>

namespace screencast {

// A shape given by where the pointer went down and where it is now.
class TwoPointShape : public CanvasShape {
public:
    // Public, so that the shapes below take it over as theirs.
    TwoPointShape(const QPointF& start, double penWidth, const QColor& color);

    void extend(const QPointF& point) override { m_end = point; }
    bool isEmpty() const override;
    QRect bounds() const override;

protected:
    // How far paint() reaches beyond the two points.
    virtual double reach() const;
    QPen pen(Qt::PenCapStyle cap, Qt::PenJoinStyle join) const;
    QRectF box() const { return QRectF(m_start, m_end).normalized(); }

    QPointF m_start;
    QPointF m_end;
    double m_penWidth;
    QColor m_color;
};

// The outline of a box.
class RectangleShape final : public TwoPointShape {
public:
    using TwoPointShape::TwoPointShape;
    void paint(QPainter& painter) const override;
};

// The outline of the ellipse inside a box.
class EllipseShape final : public TwoPointShape {
public:
    using TwoPointShape::TwoPointShape;
    void paint(QPainter& painter) const override;
};

class LineShape final : public TwoPointShape {
public:
    using TwoPointShape::TwoPointShape;
    void paint(QPainter& painter) const override;
};

// A line from the start with a filled head at the end, both as wide as the pen asks.
class ArrowShape final : public TwoPointShape {
public:
    using TwoPointShape::TwoPointShape;
    void paint(QPainter& painter) const override;

private:
    double reach() const override;
    double headLength() const;
};

} // namespace screencast
