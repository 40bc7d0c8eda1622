// Displays, the selected one and conversions between its coordinates and the X screen's.

#include "Log.h"
#include "core/Displays.h"
#include "core/EngineContext.h"
#include "engine/ScreenCast.h"

#include <QGuiApplication>

using screencast::EngineContext;
using screencast::QueryDisplay;

namespace {

// Moves all four edges by the same offset, so the size is kept: (10,20)-(110,70) moved by (1920,0)
// becomes (1930,20)-(2030,70).
CRect translated(CRect rect, double dx, double dy)
{
    return CRect { rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy };
}

} // namespace

int GetDisplayCount()
{
    // QGuiApplication::screens() is asked only when there is a GUI application; otherwise the
    // count is 0.
    return screencast::GuiApplication() ? QGuiApplication::screens().size() : 0;
}

std::optional<DisplayInfo> GetDisplayInfo(int index)
{
    return QueryDisplay(index);
}

// An index that cannot be selected leaves the former display in use and logs an error.
void UseDisplay(int index)
{
    const std::shared_ptr<EngineContext> context = EngineContext::require("UseDisplay");
    if (context && !context->display().select(index))
        Log("Screencast", 2, "UseDisplay: no display %d, the selection stays", index);
}

// The width is the distance between the edges, so a display from x 1920 to 3840 gives 1920; the
// int conversion drops any fraction.
int GetSelectedDisplayWidth()
{
    const std::shared_ptr<EngineContext> context = EngineContext::require("GetSelectedDisplayWidth");
    const CRect bounds = context ? context->display().bounds() : CRect();
    return int(bounds.right - bounds.left);
}

int GetSelectedDisplayHeight()
{
    const std::shared_ptr<EngineContext> context = EngineContext::require("GetSelectedDisplayHeight");
    const CRect bounds = context ? context->display().bounds() : CRect();
    return int(bounds.bottom - bounds.top);
}

// Without an open engine the rectangle stays as it is.
CRect ConvertCurrentScreenRectToDisplay(CRect screenRect)
{
    const std::shared_ptr<EngineContext> context = EngineContext::require("ConvertCurrentScreenRectToDisplay");
    const CRect bounds = context ? context->display().bounds() : CRect();
    // Subtracts the selected display's origin: with its left edge at 1920, screen x 2000 becomes
    // 80.
    return translated(screenRect, -bounds.left, -bounds.top);
}

// The inverse of ConvertCurrentScreenRectToDisplay while the same display stays selected: x 80 on
// a display starting at 1920 becomes 2000.
CRect ConvertCurrentDisplayRectToScreen(CRect displayRect)
{
    const std::shared_ptr<EngineContext> context = EngineContext::require("ConvertCurrentDisplayRectToScreen");
    const CRect bounds = context ? context->display().bounds() : CRect();
    return translated(displayRect, bounds.left, bounds.top);
}

// Uses the display with the given index, whichever one is selected, and does not itself require an
// open engine.
CRect ConvertDisplayRectToScreen(int displayIndex, CRect displayRect)
{
    const std::optional<DisplayInfo> display = QueryDisplay(displayIndex);
    if (!display) {
        Log("Screencast", 2, "ConvertDisplayRectToScreen: no display %d, the rectangle stays", displayIndex);
        return displayRect;
    }
    return translated(displayRect, display->bounds.left, display->bounds.top);
}
