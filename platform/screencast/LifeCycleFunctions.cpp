// Opening and closing the engine.

#include "Log.h"
#include "camera/CameraSources.h"
#include "core/EngineContext.h"
#include "engine/ScreenCast.h"

extern "C" {
#include <libavutil/log.h>
}

using screencast::EngineContext;

int scInitialize(CDeviceNotifies* notifies)
{
    // Before the device monitor takes the cameras there are as its baseline.
    screencast::camera::OverrideCameraSourcesFromEnvironment();
    if (!EngineContext::open(notifies, &screencast::camera::CameraIds)) {
        Log("Screencast", 2, "scInitialize: the engine is already initialised");
        return -1;
    }
    // The engine reports what goes wrong in its own log; FFmpeg's chatter about
    // each encoder it opens would only bury that on standard error.
    av_log_set_level(AV_LOG_ERROR);
    Log("Screencast", 1, "engine initialised, %d display(s)", GetDisplayCount());
    return 0;
}

void scUninitialize()
{
    if (!EngineContext::close()) {
        Log("Screencast", 2, "scUninitialize: the engine was not initialised");
        return;
    }
    Log("Screencast", 1, "engine uninitialised");
}
