/*
 * Answers the small-icon metric with the stored size and leaves the others to QCommonStyle.
 */
#include "CusMenuItemIconStyle.h"

int CusMenuItemIconStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_SmallIconSize)
        return m_customSize;
    return QCommonStyle::pixelMetric(metric, option, widget);
}
