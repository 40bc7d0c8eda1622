#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"

#include <QMutex>

// The region box on screen and the region it shows, in the selected display's coordinates.
// The box reports the user's drags, possibly on the engine's threads: the region is kept under a
// lock and the end of a drag goes out through the signal hub.
class ScreenCropCallback : public CScreenCropCallback {
public:
    void OnBeginDrag() override;
    void OnEndDrag() override;
    void OnScreenRectChanged(CRect rect) override;
    ~ScreenCropCallback() override = default;

    CRect region() const;
    void setRegion(CRect rect);

    // Null while no box is shown.
    CBasePtr<CScreenCropBoxObject> m_cropBox;

private:
    mutable QMutex m_mutex;
    CRect m_region;
};
