// Permissions. X11 has no privacy settings: screen capture and the mouse are always
// granted; the camera is granted when a camera is listed, the microphone when
// the sound server answers.

#include "camera/CameraSources.h"
#include "core/EngineContext.h"
#include "engine/ScreenCast.h"

namespace {

constexpr int PermissionDenied = 1;
constexpr int PermissionGranted = 2;

} // namespace

int RequestPermissionCamera()
{
    return screencast::camera::CameraSources().isEmpty() ? PermissionDenied : PermissionGranted;
}

int RequestPermissionMicrophone()
{
    return screencast::SoundDevicesNow() ? PermissionGranted : PermissionDenied;
}

int RequestPermissionMouseEvent()
{
    return PermissionGranted;
}

int RequestPermissionScreenCapture()
{
    return PermissionGranted;
}
