#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"

namespace screencast {

// The region box the user adjusts before a region recording: a RegionFrame in
// editing mode on the selected display. Rectangles, given and reported, are in
// the selected display's coordinates. Null off a GUI application.
CBasePtr<CScreenCropBoxObject> ShowScreenCropBox(
    CScreenCropCallback* callback, CRect rect, bool keepRatio, int ratioWidth, int ratioHeight);

} // namespace screencast
