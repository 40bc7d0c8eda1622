/*
 * Pure functions on window flags that only add bits, so hints already set survive.
 */
#include "RyWindowDecoration.h"

Qt::WindowFlags RyWindowDecoration::withWindowType(Qt::WindowFlags flags, Qt::WindowType type)
{
    // Qt::Widget is 0, so it counts as no type.
    if ((flags & Qt::WindowType_Mask) == 0)
        flags |= type;
    return flags;
}

Qt::WindowFlags RyWindowDecoration::decorated(Qt::WindowFlags flags, bool withTitleBar, bool withMinimizeButton)
{
    if (!withTitleBar)
        flags |= Qt::FramelessWindowHint;
    if (withMinimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}
