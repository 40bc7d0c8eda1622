#pragma once

#include "engine/EngineCallbacks.h"

// Receives the engine's device-change notices and passes each on through the signal hub.
// Called on the engine's threads: it only emits.
class Device : public CDeviceNotifies {
public:
    void OnDisplayChanged() override;
    void OnAudioCaptureChanged() override;
    void OnAudioRenderChanged() override;
    void OnVideoCaptureChanged() override;
    ~Device() override = default;
};
