// Cameras: the list every camera function reads (camera/CameraSources.h) and
// the open camera with its preview and recordings (camera/Camera.h).

#include "Log.h"
#include "camera/Camera.h"
#include "camera/CameraSources.h"
#include "core/EngineContext.h"
#include "engine/ScreenCast.h"

using screencast::EngineContext;
using screencast::camera::CameraSource;
using screencast::camera::CameraSources;

// Zero means either that no engine is open or that no camera is listed.
int GetCameraDeviceCount()
{
    if (!EngineContext::require("GetCameraDeviceCount"))
        return 0;
    return CameraSources().size();
}

std::optional<DeviceInfo> GetCameraDevice(int index)
{
    if (!EngineContext::require("GetCameraDevice"))
        return std::nullopt;
    // One local list serves the bounds check and both reads, so a camera that comes or goes
    // meanwhile cannot make the index invalid.
    const QVector<CameraSource> cameras = CameraSources();
    if (index < 0 || index >= cameras.size())
        return std::nullopt;
    // The second value is the id by which OpenCamera finds the camera again.
    return DeviceInfo { cameras.at(index).name, cameras.at(index).uniqueId };
}

QString GetCameraDefaultDevice()
{
    if (!EngineContext::require("GetCameraDefaultDevice"))
        return QString();
    const QVector<CameraSource> cameras = CameraSources();
    // The default is simply the first camera listed. The empty check must come before first(),
    // which needs at least one element.
    return cameras.isEmpty() ? QString() : cameras.first().uniqueId;
}

// Returns null when no engine is open, the id matches no camera, or the camera does not open. The
// recordMode flag only chooses the wording of the log line.
CBasePtr<CCameraObject> OpenCamera(
    CCameraCallback* callback, QWidget* view, const QString& uniqueId, bool recordMode, void* reserved)
{
    if (!EngineContext::require("OpenCamera"))
        return nullptr;
    const std::optional<CameraSource> source = screencast::camera::FindCameraSource(uniqueId);
    if (!source) {
        Log("Screencast", 2, "OpenCamera: no camera %s", qUtf8Printable(uniqueId));
        return nullptr;
    }
    Log("Screencast", 1, "opening camera %s (%s) for the %s", qUtf8Printable(source->name), qUtf8Printable(uniqueId),
        recordMode ? "webcam recorder" : "overlay on a screen recording");
    QString error;
    // A camera that was found can still fail to open; the reason then comes back through error and
    // is logged here.
    CBasePtr<CCameraObject> camera = screencast::camera::Camera::open(callback, view, *source, &error);
    if (!camera)
        Log("Screencast", 2, "camera %s does not open: %s", qUtf8Printable(source->name), qUtf8Printable(error));
    return camera;
}
