/*
 * Answers questions about displays, audio devices and permissions, mostly by asking the engine on
 * each call and turning the result into Qt types. Device lists are not cached, so an index is good
 * only until the devices change. An index the engine has no entry for gives an empty string, an
 * empty rectangle or false.
 */
#include "DeviceManager.h"

#include "Log.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "engine/ScreenCast.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/Utils.h"

#include <optional>

namespace {
const char* const kTag = "DeviceManager";

// A plain cast: the engine's numbers must stay equal to the values of Permission_Result.
Permission_Result toPermission(int engineResult)
{
    return static_cast<Permission_Result>(engineResult);
}
} // namespace

DeviceManager::DeviceManager()
    : m_audioDriverName(Utils::getAudioDriverName())
{
}

int DeviceManager::getDisplayCount()
{
    return GetDisplayCount();
}

QString DeviceManager::getDisplayName(int index)
{
    const std::optional<DisplayInfo> display = GetDisplayInfo(index);
    if (!display)
        return QString();
    Log(kTag, 1, "get index:%d, display name:%s", index, qUtf8Printable(display->name));
    return display->name;
}

QRect DeviceManager::getFullScreenRect(int index)
{
    const std::optional<DisplayInfo> display = GetDisplayInfo(index);
    if (!display)
        return QRect();
    // The engine's right and bottom edges are exclusive, Qt's inclusive.
    const CRect& bounds = display->bounds;
    // Bounds from 0 to 1920 and 0 to 1080 give the corners (0, 0) and (1919, 1079), which QRect
    // counts as 1920 by 1080.
    return QRect(QPoint(int(bounds.left), int(bounds.top)), QPoint(int(bounds.right) - 1, int(bounds.bottom) - 1));
}

bool DeviceManager::isFullScreen(QRect rect, int index)
{
    // Position counts as well as size, so an equally large area on another display does not match.
    return rect == getFullScreenRect(index);
}

bool DeviceManager::isRetinaCurrentDisplay(int index)
{
    const std::optional<DisplayInfo> display = GetDisplayInfo(index);
    // Every factor other than 1.0 counts, 1.25 as well as 2.0.
    return display && display->scaleFactor != 1.0;
}

void DeviceManager::setUseDisplay(int index)
{
    Log(kTag, 1, "use display cnt: %d", index);
    UseDisplay(index);
}

QRect DeviceManager::getSelectedDisplayRect()
{
    // Starts at (0, 0) wherever the display lies on the desktop. A size of 0 by 0 gives the
    // corners (0, 0) and (-1, -1), Qt's null rectangle.
    return QRect(QPoint(0, 0), QPoint(GetSelectedDisplayWidth() - 1, GetSelectedDisplayHeight() - 1));
}

int DeviceManager::getAudioRenderDeviceCount()
{
    return GetAudioRenderDeviceCount();
}

QString DeviceManager::getAudioRenderDevUID(int index)
{
    const std::optional<DeviceInfo> device = GetAudioRenderDeviceInfo(index);
    if (!device)
        return QString();
    // Joins name and id, unlike the capture side, where getAudioCaptureDeviceInfo() gives the bare
    // name that getAudioCaptureUID() looks up.
    return QStringLiteral("%1 - %2").arg(device->name, device->uniqueId);
}

int DeviceManager::getAudioCaptureDeviceCount()
{
    return GetAudioCaptureDeviceCount();
}

QString DeviceManager::getAudioCaptureDeviceInfo(int index)
{
    const std::optional<DeviceInfo> device = GetAudioCaptureDeviceInfo(index);
    return device ? device->name : QString();
}

QString DeviceManager::getAudioCaptureUID(QString name)
{
    const int count = GetAudioCaptureDeviceCount();
    for (int i = 0; i < count; ++i) {
        const std::optional<DeviceInfo> device = GetAudioCaptureDeviceInfo(i);
        // The first match wins, so of two devices with the same name the later one is not found.
        // An index that gives no device is passed over.
        if (device && device->name == name)
            return device->uniqueId;
    }
    return QString();
}

QString DeviceManager::getAudioCaptureDefaultDevice()
{
    return GetAudioCaptureDefaultDevice();
}

int DeviceManager::getdAudioCaptureDeviceStatus()
{
    const int status = GetAudioCaptureDeviceStatus();
    Log(kTag, 1, "Audio Capture Device Status: %d", status);
    return status;
}

int DeviceManager::getAudioSystemOutputDevice()
{
    return 1;
}

void DeviceManager::setAudioSystemOutputDevice(QString) { }

void DeviceManager::setAudioCaptureDef() { }

Permission_Result DeviceManager::isPermissionCamera()
{
    return toPermission(RequestPermissionCamera());
}

Permission_Result DeviceManager::isPermissionMicrophone()
{
    return toPermission(RequestPermissionMicrophone());
}

Permission_Result DeviceManager::isPermissionMouseEvent()
{
    return toPermission(RequestPermissionMouseEvent());
}

Permission_Result DeviceManager::isPermissionScreenCapture()
{
    // The engine is asked first, so a permission already granted leaves the prompt flag untouched.
    if (RequestPermissionScreenCapture() == Permission_Authorized)
        return Permission_Authorized;
    if (!OSServiceUtils::isLaterThenMacOS10_15())
        return Permission_Denied;
    // The full guide is meant for the first time only, also across restarts.
    if (!Settings::flag(SettingsKeys::kScreenCapturePrompt))
        return Permission_Denied;
    // Cleared before the answer goes out: while permission is missing, one call returns
    // Permission_NotDetermined and the following ones Permission_Denied.
    Settings::set(SettingsKeys::kScreenCapturePrompt, false);
    return Permission_NotDetermined;
}

bool DeviceManager::checkVirtualAudioDriver()
{
    // Zero from the engine means the plug-in works.
    if (CheckVirtualAudioDriver() != 0)
        return false;
    // The engine's name is brought into line after a passed check, and written only when it
    // differs.
    if (GetVirtualAudioDriverName() != m_audioDriverName)
        SetVirtualAudioDriverName(m_audioDriverName);
    return true;
}

bool DeviceManager::isX86_64()
{
    return true;
}
