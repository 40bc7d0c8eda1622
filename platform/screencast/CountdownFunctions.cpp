// The countdown picture.

#include "core/SkippedCalls.h"
#include "engine/ScreenCast.h"

using screencast::LogSkippedOnce;

CBasePtr<CPictureObject> ShowPictureOnScreen(const QString& path)
{
    LogSkippedOnce("ShowPictureOnScreen");
    return nullptr;
}
