// Cameras.

#include "core/SkippedCalls.h"
#include "engine/ScreenCast.h"

using screencast::LogSkippedOnce;

int GetCameraDeviceCount()
{
    LogSkippedOnce("GetCameraDeviceCount");
    return 0;
}

std::optional<DeviceInfo> GetCameraDevice(int index)
{
    LogSkippedOnce("GetCameraDevice");
    return std::nullopt;
}

QString GetCameraDefaultDevice()
{
    LogSkippedOnce("GetCameraDefaultDevice");
    return QString();
}

CBasePtr<CCameraObject> OpenCamera(
    CCameraCallback* callback, QWidget* view, const QString& uniqueId, bool recordMode, void* reserved)
{
    LogSkippedOnce("OpenCamera");
    return nullptr;
}
