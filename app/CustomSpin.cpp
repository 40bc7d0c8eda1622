/*
 * Spin box for a recording size that converts between the shown number and physical pixels and
 * holds back typed digits until they are confirmed. The recorder's half-size mode is asked for on
 * each conversion and not remembered here.
 */
#include "CustomSpin.h"

#include "recorder/RecordParameter.h"

#include <QKeyEvent>

namespace {
bool isHalfSizeMode()
{
    return RecordParameter::instance()->isRetinaAndHalfSizeMode();
}

bool confirmsValue(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}
} // namespace

CustomSpin::CustomSpin(QWidget* parent)
    : QSpinBox(parent)
{
}

void CustomSpin::setCustomValue(int value)
{
    // In half-size mode 1920 is shown as 960. Integer division drops an odd pixel: 1081 shows 540
    // and reads back as 1080.
    setValue(isHalfSizeMode() ? value / 2 : value);
}

void CustomSpin::setCustomRange(int minimum, int maximum)
{
    setRange(minimum, isHalfSizeMode() ? maximum / 2 : maximum);
}

int CustomSpin::customValue() const
{
    return isHalfSizeMode() ? value() * 2 : value();
}

void CustomSpin::keyPressEvent(QKeyEvent* event)
{
    if (confirmsValue(event->key())) {
        QSpinBox::keyPressEvent(event);
        return;
    }
    // The earlier blocking state is put back afterwards, so a block set by a caller survives the
    // key press.
    const bool wasBlocked = blockSignals(true);
    QSpinBox::keyPressEvent(event);
    blockSignals(wasBlocked);
}

void CustomSpin::focusInEvent(QFocusEvent* event)
{
    m_valueAtFocusIn = value();
    QSpinBox::focusInEvent(event);
}

void CustomSpin::focusOutEvent(QFocusEvent* event)
{
    QSpinBox::focusOutEvent(event);
    if (value() != m_valueAtFocusIn)
        emit valueChanged(value());
}
