/*
 * Passes the parent on to QWidget and paints nothing itself.
 */
#include "NsImageViewWidget.h"

NsImageViewWidget::NsImageViewWidget(QWidget* parent)
    : QWidget(parent)
{
}
