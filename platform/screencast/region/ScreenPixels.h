#pragma once

#include "engine/EngineTypes.h"

#include <QRect>

namespace screencast {

// Qt places widgets in device-independent pixels; the engine speaks X screen
// pixels. Each display keeps its origin and scales its size by its pixel ratio.
QRect ToWidgetPixels(const CRect& screenRect);
CRect ToScreenPixels(const QRect& widgetRect);

// The selected display in widget pixels.
QRect SelectedDisplayArea();

} // namespace screencast
