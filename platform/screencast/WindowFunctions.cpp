// Windows of the X screen.

#include "SkippedCalls.h"
#include "engine/ScreenCast.h"

using screencast::LogSkippedOnce;

CBasePtr<CWindowListObject> scFindWindow(int kind)
{
    LogSkippedOnce("scFindWindow");
    return nullptr;
}

CRect GetWindowRect(quint32 windowId)
{
    LogSkippedOnce("GetWindowRect");
    return CRect();
}

bool IsWindowVisible(quint32 windowId)
{
    LogSkippedOnce("IsWindowVisible");
    return false;
}

CBasePtr<CWindowCompositedImageObject> scCreateWindowCompositedImage(QWidget* view)
{
    LogSkippedOnce("scCreateWindowCompositedImage");
    return nullptr;
}
