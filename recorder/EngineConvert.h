#pragma once

#include "engine/EngineTypes.h"

#include <QColor>
#include <QRect>

// Conversions between Qt values and the engine's.

// alpha << 24 | red << 16 | green << 8 | blue.
ColorRef qColor2ColorRef(const QColor& color);

// An engine rectangle (exclusive right and bottom) as a recording region: at least 64 x 64, at most
// the selected display's size, and moved, never shrunk further, to lie inside that display.
QRect RECT2QRect(CRect rect);

// A Qt rectangle (inclusive edges) as the engine's rectangle with exclusive right and bottom.
CRect QRect2RECT(const QRect& rect);
