#pragma once

#include "engine/EngineTypes.h"

#include <QRect>
#include <QVector>

namespace screencast {

// A display as Qt places it: its geometry in widget pixels and how many
// physical pixels one of them holds.
struct ScreenScale {
    QRect geometry;
    qreal ratio = 1.0;
};

// Qt places widgets in device-independent pixels; the engine speaks X screen
// pixels. Each display keeps its origin and scales its size by its pixel ratio.
// A rectangle converts with the display that holds its top-left corner, the
// first of screens (the primary one) when none does.
QRect ToWidgetPixels(const CRect& screenRect, const QVector<ScreenScale>& screens);
CRect ToScreenPixels(const QRect& widgetRect, const QVector<ScreenScale>& screens);
// The same with the program's displays, primary first.
QRect ToWidgetPixels(const CRect& screenRect);
CRect ToScreenPixels(const QRect& widgetRect);

// The selected display in widget pixels.
QRect SelectedDisplayArea();

} // namespace screencast
