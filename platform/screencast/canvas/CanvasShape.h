#pragma once

#include <QPointF>
#include <QRect>

class QPainter;

namespace screencast {

// Antialiased edges spill up to a pixel beyond a shape's geometry; one more keeps rounding safe.
constexpr double kEdgeSpillPx = 2.0;

// One thing drawn on a canvas. It begins where the pointer went down (its
// constructor), grows while the pointer moves, and paints itself on the layer
// of drawn shapes, in layer pixels, in the order the shapes were drawn.
class CanvasShape {
public:
    virtual ~CanvasShape() = default;

    // The pointer moved to point while the button is held.
    virtual void extend(const QPointF& point) = 0;
    // Nothing to show, such as a box of no size: such a shape is not kept.
    virtual bool isEmpty() const = 0;
    // Every pixel paint() may touch.
    virtual QRect bounds() const = 0;
    virtual void paint(QPainter& painter) const = 0;
};

} // namespace screencast
