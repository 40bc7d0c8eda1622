/*
 * Makes a left click beside the handle move it straight to that place. The conversions between
 * pixels and values share centreSpan, which takes the groove and handle from the current style,
 * and upsideDown, so they agree on geometry and direction. Presses on the handle, with other
 * buttons or on a disabled slider go to QSlider.
 */
#include "RySlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

RySlider::RySlider(QWidget* parent)
    : QSlider(parent)
{
}

bool RySlider::upsideDown() const
{
    // As the style draws it: a vertical slider has its minimum at the bottom unless inverted.
    QStyleOptionSlider option;
    initStyleOption(&option);
    return option.upsideDown;
}

// The centre stays half a handle away from both groove ends. A groove from 0 to 99 with a handle
// 10 wide gives start 5 and span 99 - 5 - 5 + 1 = 90.
void RySlider::centreSpan(int& start, int& span) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (orientation() == Qt::Horizontal) {
        const int half = handle.width() / 2;
        start = groove.left() + half;
        span = groove.right() - half - start + 1;
    } else {
        const int half = handle.height() / 2;
        start = groove.top() + half;
        span = groove.bottom() - half - start + 1;
    }
}

int RySlider::pixelPosToRangeValue(int pos) const
{
    int start = 0;
    int span = 0;
    centreSpan(start, span);
    // Positions before the first centre or past the last one give the value at that end.
    return QStyle::sliderValueFromPosition(minimum(), maximum(), pos - start, span, upsideDown());
}

int RySlider::rangeValueToPixelPos(int value) const
{
    int start = 0;
    int span = 0;
    centreSpan(start, span);
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, upsideDown()) + start;
}

void RySlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QSlider::mousePressEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint at = event->localPos().toPoint();
    if (handle.contains(at)) {
        QSlider::mousePressEvent(event); // a normal drag
        return;
    }
    const int value = pixelPosToRangeValue(orientation() == Qt::Horizontal ? at.x() : at.y());
    if (value != this->value()) {
        // Announces a user's move through actionTriggered; the value changes only in setValue
        // below.
        triggerAction(QAbstractSlider::SliderMove);
        setValue(value);
    }
    event->accept(); // no page step
}
