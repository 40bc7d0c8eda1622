#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineObjects.h"

class QWidget;

namespace screencast {

// A live picture, inside view, of what a window recording takes from the selected
// display: the include and exclude lists of the engine settings decide which
// windows show. Null when view is null or the program does not run on X.
CBasePtr<CWindowCompositedImageObject> CreateCompositedImage(QWidget* view);

} // namespace screencast
