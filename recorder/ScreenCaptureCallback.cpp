/*
 * Turns the outcome of a selection into hub signals: a completed one sends its rectangle converted
 * to Qt's type, a close asks for the window and region again.
 */
#include "ScreenCaptureCallback.h"

#include "EngineConvert.h"
#include "Log.h"
#include "foundation/SignalsTransfer.h"

namespace {
const char* const kTag = "ScreenRegion";
} // namespace

void ScreenCaptureCallback::OnClose()
{
    emit SignalsTransfer::instance()->toShowWindowAndRegion();
}

bool ScreenCaptureCallback::OnScreenSelCompleted(CRect rect)
{
    Log(kTag, 1, "OnScreenSelCompleted");
    Log(kTag, 1, "(%f,%f)-(%f,%f)", rect.left, rect.top, rect.right, rect.bottom);
    emit SignalsTransfer::instance()->endSelectRegion(RECT2QRect(rect));
    return true;
}

void ScreenCaptureCallback::OnBeginResize() { }

// Sizes during the selection are ignored; only the completed rectangle goes out.
void ScreenCaptureCallback::OnSizeChanged(CRect) { }

void ScreenCaptureCallback::OnEndResize() { }
