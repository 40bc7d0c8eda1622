#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"

namespace screencast {

// Freezes every display and lets the user select a rectangle of the selected one
// (SelectionOverlay); callback hears of it on the UI thread, in the selected
// display's coordinates. Null when the program has no widgets or the screen
// cannot be read.
CBasePtr<CImageCaptureObject> StartImageCapture(CImageCaptureCallback* callback);

} // namespace screencast
