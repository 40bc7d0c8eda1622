// Sound devices and the system-sound source, as the sound server has them.

#include "core/EngineContext.h"
#include "engine/ScreenCast.h"

using screencast::EngineContext;
using screencast::EngineSettings;
using screencast::PulseDevices;
using screencast::PulseSink;
using screencast::PulseSource;
using screencast::SoundDevicesNow;

namespace {

// Answers of the status and driver checks; callers only tell 0 from the rest.
constexpr int DevicePresent = 0;
// The sound server answered, but the name of the source asked for is empty.
constexpr int DeviceMissing = 1;
// There is no device list at all, so the check cannot say whether the source exists.
constexpr int NoSoundServer = 2;

// Valid indexes run from 0 to size - 1: with two devices, 2 gives nullopt, and an empty list
// refuses every index.
template <class Device> std::optional<DeviceInfo> deviceAt(const QVector<Device>& devices, int index)
{
    if (index < 0 || index >= devices.size())
        return std::nullopt;
    // Filled by position: the description goes first, the name second.
    return DeviceInfo { devices.at(index).description, devices.at(index).name };
}

} // namespace

// Zero means either no device list or a list without sinks. This call and GetAudioRenderDeviceInfo
// each ask for the devices themselves, so an index below this count can still give nullopt later.
int GetAudioRenderDeviceCount()
{
    const std::optional<PulseDevices> devices = SoundDevicesNow();
    return devices ? devices->sinks.size() : 0;
}

std::optional<DeviceInfo> GetAudioRenderDeviceInfo(int index)
{
    const std::optional<PulseDevices> devices = SoundDevicesNow();
    return devices ? deviceAt(devices->sinks, index) : std::nullopt;
}

int GetAudioCaptureDeviceCount()
{
    const std::optional<PulseDevices> devices = SoundDevicesNow();
    return devices ? devices->inputs().size() : 0;
}

// The index counts within inputs(), the same list GetAudioCaptureDeviceCount measures, not within
// the sinks.
std::optional<DeviceInfo> GetAudioCaptureDeviceInfo(int index)
{
    const std::optional<PulseDevices> devices = SoundDevicesNow();
    return devices ? deviceAt(devices->inputs(), index) : std::nullopt;
}

// An empty string covers both a missing device list and a missing microphone source;
// GetAudioCaptureDeviceStatus tells the two apart.
QString GetAudioCaptureDefaultDevice()
{
    const std::optional<PulseDevices> devices = SoundDevicesNow();
    return devices ? devices->microphoneSource() : QString();
}

int GetAudioCaptureDeviceStatus()
{
    const std::optional<PulseDevices> devices = SoundDevicesNow();
    if (!devices)
        return NoSoundServer;
    return devices->microphoneSource().isEmpty() ? DeviceMissing : DevicePresent;
}

// Decided by whether there is a system-sound source; the name stored by SetVirtualAudioDriverName
// plays no part.
int CheckVirtualAudioDriver()
{
    const std::optional<PulseDevices> devices = SoundDevicesNow();
    if (!devices)
        return NoSoundServer;
    return devices->systemSoundSource().isEmpty() ? DeviceMissing : DevicePresent;
}

// Reads back the engine setting without asking the sound server; the result is empty when no
// engine is open.
QString GetVirtualAudioDriverName()
{
    const std::shared_ptr<EngineContext> context = EngineContext::require("GetVirtualAudioDriverName");
    return context ? context->settings().values().virtualAudioDriverName : QString();
}

void SetVirtualAudioDriverName(const QString& name)
{
    screencast::EditEngineSettings(
        "SetVirtualAudioDriverName", [&](EngineSettings::Values& v) { v.virtualAudioDriverName = name; });
}
