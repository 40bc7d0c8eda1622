/*
 * Lets QScrollArea scroll first, then moves the vertical bar further when its value is still below
 * the section's computed position.
 */
#include "RyAutoMoveScrollArea.h"

#include <QScrollBar>

RyAutoMoveScrollArea::RyAutoMoveScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
}

void RyAutoMoveScrollArea::ensureWidgetVisible(QWidget* widget, int xmargin, int ymargin)
{
    QScrollArea::ensureWidgetVisible(widget, xmargin, ymargin);
    if (!widget)
        return;
    QScrollBar* bar = verticalScrollBar();
    const auto topInArea = [this, widget] { return widget->mapTo(this, widget->pos()).y(); };
    const int scrolled = bar->value();
    if (scrolled >= topInArea())
        return;
    // QScrollArea stops with the section at the bottom edge; move it up towards the top.
    bar->setValue(scrolled + viewport()->height() - widget->height());
    const int now = bar->value();
    // Measured again because the scroll above moved the section. The bar then goes half the
    // remaining way: from 100 with target 160 to 130.
    const int target = topInArea();
    if (now != target)
        bar->setValue(now + (target - now) / 2);
}
