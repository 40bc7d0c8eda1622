/*
 * Tracks the region while it is dragged and announces the result through the signal hub. Each
 * change replaces the stored rectangle under the mutex, and the end of the drag enlarges it if
 * needed, stores it and sends it.
 */
#include "ScreenCropCallback.h"

#include "EngineConvert.h"
#include "Log.h"
#include "foundation/SignalsTransfer.h"

#include <QMutexLocker>

namespace {
const char* const kTag = "ScreenRegion";
// The smallest region the recorder takes.
const double kMinRegionSide = 64.0;
} // namespace

void ScreenCropCallback::OnBeginDrag()
{
    emit SignalsTransfer::instance()->toHideMainWindow();
}

void ScreenCropCallback::OnEndDrag()
{
    Log(kTag, 1, "OnEndDrag");
    CRect rect = region();
    // The left edge stays and the right one moves: 100 to 130 becomes 100 to 164.
    if (rect.right - rect.left < kMinRegionSide)
        rect.right = rect.left + kMinRegionSide;
    if (rect.bottom - rect.top < kMinRegionSide)
        rect.bottom = rect.top + kMinRegionSide;
    setRegion(rect);
    // The mutex is free again here, so a slot run directly can read the region without blocking.
    emit SignalsTransfer::instance()->endSelectRegion(RECT2QRect(rect));
}

void ScreenCropCallback::OnScreenRectChanged(CRect rect)
{
    Log(kTag, 1, "OnScreenRectChanged");
    setRegion(rect);
}

CRect ScreenCropCallback::region() const
{
    QMutexLocker lock(&m_mutex);
    return m_region;
}

void ScreenCropCallback::setRegion(CRect rect)
{
    QMutexLocker lock(&m_mutex);
    m_region = rect;
}
