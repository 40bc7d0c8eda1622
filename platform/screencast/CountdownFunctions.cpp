// The countdown picture.

#include "countdown/PictureOnScreen.h"
#include "engine/ScreenCast.h"

// Wraps the created picture in a CBasePtr without checking it here.
CBasePtr<CPictureObject> ShowPictureOnScreen(const QString& path)
{
    return CBasePtr<CPictureObject>(screencast::PictureOnScreen::create(path));
}
