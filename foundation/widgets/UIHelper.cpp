/*
 * Shows a widget and moves its centre onto another's; does nothing if either is null.
 */
#include "UIHelper.h"

#include <QWidget>

void UIHelper::moveParentWidgetCenter(QWidget* child, QWidget* parent, bool growToHint)
{
    if (!child || !parent)
        return;
    child->show();
    QRect placed = child->geometry();
    // Growing comes before centring, so the added height counts in the placement.
    if (growToHint && child->sizeHint().height() > placed.height())
        placed.setHeight(child->sizeHint().height());
    placed.moveCenter(parent->geometry().center());
    child->setGeometry(placed);
}
