#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"

// The interactive selection over the whole display and the receiver of its result, which goes out
// through the signal hub.
class ScreenCaptureCallback : public CImageCaptureCallback {
public:
    void OnClose() override;
    bool OnScreenSelCompleted(CRect rect) override;
    void OnBeginResize() override;
    void OnSizeChanged(CRect rect) override;
    void OnEndResize() override;
    ~ScreenCaptureCallback() override = default;

    CBasePtr<CImageCaptureObject> m_capture;
};
