/*
 * Skips QComboBox's wheel handling, which would change the current item.
 */
#include "NoWheelCombobox.h"

NoWheelCombobox::NoWheelCombobox(QWidget* parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void NoWheelCombobox::wheelEvent(QWheelEvent* event)
{
    // QWidget's handler ignores the event, so Qt offers it to the parent.
    QWidget::wheelEvent(event);
}
