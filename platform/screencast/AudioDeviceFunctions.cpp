// Sound devices and the system-sound source.

#include "EngineSettings.h"
#include "SkippedCalls.h"
#include "engine/ScreenCast.h"

using screencast::EngineSettings;
using screencast::LogSkippedOnce;

int GetAudioRenderDeviceCount()
{
    LogSkippedOnce("GetAudioRenderDeviceCount");
    return 0;
}

std::optional<DeviceInfo> GetAudioRenderDeviceInfo(int index)
{
    LogSkippedOnce("GetAudioRenderDeviceInfo");
    return std::nullopt;
}

int GetAudioCaptureDeviceCount()
{
    LogSkippedOnce("GetAudioCaptureDeviceCount");
    return 0;
}

std::optional<DeviceInfo> GetAudioCaptureDeviceInfo(int index)
{
    LogSkippedOnce("GetAudioCaptureDeviceInfo");
    return std::nullopt;
}

QString GetAudioCaptureDefaultDevice()
{
    LogSkippedOnce("GetAudioCaptureDefaultDevice");
    return QString();
}

int GetAudioCaptureDeviceStatus()
{
    LogSkippedOnce("GetAudioCaptureDeviceStatus");
    return 1;
}

int CheckVirtualAudioDriver()
{
    LogSkippedOnce("CheckVirtualAudioDriver");
    return 1;
}

QString GetVirtualAudioDriverName()
{
    return EngineSettings::instance().values().virtualAudioDriverName;
}

void SetVirtualAudioDriverName(const QString& name)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) { v.virtualAudioDriverName = name; });
}
