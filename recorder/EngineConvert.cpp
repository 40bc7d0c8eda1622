/*
 * Converts colours and rectangles between Qt and the engine, fitting engine rectangles to the
 * selected display on the way.
 */
#include "EngineConvert.h"

#include "DeviceManager.h"
#include "Log.h"

#include <algorithm>

namespace {
const char* const kTag = "ScreenRecorder";
// The engine's region box and recorders cannot work with anything smaller.
const int kMinRegionSide = 64;
} // namespace

ColorRef qColor2ColorRef(const QColor& color)
{
    return MakeColorRef(color.alpha(), color.red(), color.green(), color.blue());
}

QRect RECT2QRect(CRect rect)
{
    Log(kTag, 1, "-----source Rect");
    Log(kTag, 1, "(%f,%f)-(%f,%f)", rect.left, rect.top, rect.right, rect.bottom);

    const QRect display = DeviceManager::instance()->getSelectedDisplayRect();
    // The display's size is applied last, so it wins over the minimum side.
    const int width = std::min(std::max(int(rect.right - rect.left), kMinRegionSide), display.width());
    const int height = std::min(std::max(int(rect.bottom - rect.top), kMinRegionSide), display.height());
    QRect result(int(rect.left), int(rect.top), width, height);

    // Since the size already fits the display, moving one edge inside cannot push the opposite one
    // out. On a 1920 x 1080 display, a 40 x 30 rectangle at (1900, -20) grows to 64 x 64 and moves
    // to (1856, 0).
    if (result.left() < display.left())
        result.moveLeft(display.left());
    if (result.top() < display.top())
        result.moveTop(display.top());
    if (result.right() > display.right())
        result.moveRight(display.right());
    if (result.bottom() > display.bottom())
        result.moveBottom(display.bottom());

    Log(kTag, 1, "-----revise rect");
    Log(kTag, 1, "(%d,%d)-(%d,%d)(%dx%d)", result.left(), result.top(), result.right(), result.bottom(), result.width(),
        result.height());
    return result;
}

// Adds the width to x because QRect::right() is one less: (10, 20) sized 100 x 50 gives right 110
// and bottom 70.
CRect QRect2RECT(const QRect& rect)
{
    return CRect { double(rect.x()), double(rect.y()), double(rect.x() + rect.width()),
        double(rect.y() + rect.height()) };
}
