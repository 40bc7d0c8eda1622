#include "CameraManager.h"

#include "Log.h"
#include "engine/ScreenCast.h"

namespace {
const char* const kLogTag = "CameraManager";
}

// Receives the open camera's events and holds that camera. The engine may call it on its own
// threads, so it only logs.
class CameraCallback : public CCameraCallback {
public:
    void OnErrorOccurred() override { Log(kLogTag, 2, "camera error occurred"); }
    void OnRecordingErrorOccurred() override { Log(kLogTag, 2, "camera recording error occurred"); }
    void OnFinishRecording(bool notSaved) override { Log(kLogTag, 2, "camera finish recording :%d", notSaved); }

    CBasePtr<CCameraObject> camera;
};

CameraManager::CameraManager()
    : m_callback(std::make_unique<CameraCallback>())
{
}

// The camera goes before the callback the engine was given with it.
CameraManager::~CameraManager()
{
    m_callback->camera = nullptr;
}

QStringList CameraManager::getCameras() const
{
    const QString defaultId = getDefualCamera();
    QStringList names;
    if (defaultId.isEmpty())
        return names;
    const int count = GetCameraDeviceCount();
    for (int index = 0; index < count; ++index) {
        const std::optional<DeviceInfo> device = GetCameraDevice(index);
        if (device && device->uniqueId == defaultId)
            names.append(device->name);
    }
    return names;
}

QString CameraManager::getDefualCamera() const
{
    return GetCameraDefaultDevice();
}

bool CameraManager::isCameraRunning() const
{
    return !m_callback->camera.isNull();
}

bool CameraManager::openCamera(QWidget* view, bool recordMode)
{
    // The new camera exists before the old one is released.
    m_callback->camera = OpenCamera(m_callback.get(), view, GetCameraDefaultDevice(), recordMode, nullptr);
    return isCameraRunning();
}

bool CameraManager::openCamera(const QString& name, QWidget* view, bool recordMode)
{
    m_callback->camera = nullptr;
    QString uniqueId;
    const int count = GetCameraDeviceCount();
    for (int index = 0; index < count && uniqueId.isEmpty(); ++index) {
        const std::optional<DeviceInfo> device = GetCameraDevice(index);
        if (device && device->name == name)
            uniqueId = device->uniqueId;
    }
    if (uniqueId.isEmpty()) {
        Log(kLogTag, 2, "find camera fail: %s", qUtf8Printable(name));
        return false;
    }
    m_callback->camera = OpenCamera(m_callback.get(), view, uniqueId, recordMode, nullptr);
    if (!isCameraRunning()) {
        Log(kLogTag, 2, "open camera fail: %s", qUtf8Printable(name));
        return false;
    }
    return true;
}
