#pragma once

#include "canvas/CanvasShape.h"

#include <QColor>
#include <QFont>

namespace screencast {

// A numbered callout: a filled disc centred where it was placed, the number
// written in it.
class CalloutShape final : public CanvasShape {
public:
    // numberSizePx is the number's height; the disc is twice that across, wider for a long number.
    CalloutShape(const QPointF& centre, int number, double numberSizePx, const QColor& numberColor,
        const QColor& discColor, const QString& fontFamily);

    void extend(const QPointF&) override { }
    bool isEmpty() const override { return false; }
    QRect bounds() const override;
    void paint(QPainter& painter) const override;

    int number() const { return m_number; }

private:
    QRectF disc() const;

    QPointF m_centre;
    int m_number;
    QFont m_font;
    double m_diameter;
    QColor m_numberColor;
    QColor m_discColor;
};

} // namespace screencast
