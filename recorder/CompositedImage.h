#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineObjects.h"

#include <QList>

// The engine objects behind the window picker's live picture: the picker's latest window list and
// the composite that draws what a window recording would take. The composite goes first.
class CompositedImage {
public:
    CompositedImage() = default;
    ~CompositedImage();
    CompositedImage(const CompositedImage&) = delete;
    CompositedImage& operator=(const CompositedImage&) = delete;

    // Puts ids into the engine's include or exclude list as option asks, then redraws.
    void ShowCompositedImage(WindowListOption opt, QList<int> ids);
    // Redraws from the engine's lists as they stand; nothing without a composite.
    void redraw(WindowListOption opt);

    CBasePtr<CWindowListObject> windows;
    CBasePtr<CWindowCompositedImageObject> composite;
};
