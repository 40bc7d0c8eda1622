#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"

#include <atomic>

// The engine recorder of the current recording and the receiver of its notices. The notices come
// on the engine's threads: they store the error, log, and hand the region on through the hub.
class ScreenRecorderPrivate : public CRecoderCallback {
public:
    void OnError(SRErrorCode code) override;
    void OnRecordingRegionBeginDrag() override;
    void OnRecordingRegionEndDrag(CRect screenRect) override;
    ~ScreenRecorderPrivate() override;

    // Forgets the canvas and releases the recorders: the engine's stop, after which the file is complete.
    void releaseRecorders();

    std::atomic<int> m_errorCode { 0 };
    CBasePtr<CScreenRecoderObject> m_videoRecorder;
    CBasePtr<CAudioRecoderObject> m_audioRecorder;
    // Belongs to the video recorder and dies with it: only ever forgotten here, never released.
    CScreenCanvasObject* m_canvas = nullptr;
};
