/*
 * Holds at most one open camera and passes the dialog's requests on to it. Opening lets the old
 * camera go first and stores the new one in the callback object. The calls that work on a camera
 * need an open one; without it they do nothing or answer false or zero. The engine's result code 0
 * means success and becomes true here. A true answer from stopRecord is not the end of a
 * recording: the finish comes later as a signal on the hub.
 */
#include "CameraManager.h"

#include "Log.h"
#include "engine/ScreenCast.h"
#include "foundation/SignalsTransfer.h"
#include "recorder/DeviceManager.h"

namespace {
const char* const kLogTag = "CameraManager";
}

// Receives the open camera's events and holds that camera. The engine may call it on its own
// threads, so it only logs and emits on the hub.
class CameraCallback : public CCameraCallback {
public:
    void OnErrorOccurred() override
    {
        Log(kLogTag, 2, "camera error occurred");
        emit SignalsTransfer::instance()->cameraErrorOccurred(false);
    }
    void OnRecordingErrorOccurred() override
    {
        Log(kLogTag, 2, "camera recording error occurred");
        emit SignalsTransfer::instance()->cameraRecordError();
    }
    void OnFinishRecording(bool notSaved) override
    {
        Log(kLogTag, 2, "camera finish recording :%d", notSaved);
        emit SignalsTransfer::instance()->cameraRecordFinish(notSaved);
    }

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

// Lists only the device whose id is the default one and passes over the others; without a default
// the list is empty.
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

// Tells that a camera is open, not that it records.
bool CameraManager::isCameraRunning() const
{
    return !m_callback->camera.isNull();
}

bool CameraManager::openCamera(QWidget* view, bool recordMode)
{
    // Cleared first because OpenCamera runs before the assignment; otherwise the old camera would
    // still be held while the new one opens.
    m_callback->camera = nullptr;
    m_callback->camera = OpenCamera(m_callback.get(), view, GetCameraDefaultDevice(), recordMode, nullptr);
    return isCameraRunning();
}

// Names need not be unique: the search ends at the first match. An unknown name returns false with
// no camera open, since the old one is already gone.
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

bool CameraManager::record(const QString& path, const QString& micName)
{
    if (!isCameraRunning())
        return false;
    // The name only decides between sound and none; the device used is the default one. It is set
    // before the recording starts.
    setMic(micName.isEmpty() ? QString() : DeviceManager::instance()->getAudioCaptureDefaultDevice());
    return m_callback->camera->startRecording(path) == 0;
}

bool CameraManager::stopRecord()
{
    return isCameraRunning() && m_callback->camera->stopRecording() == 0;
}

void CameraManager::pause()
{
    if (isCameraRunning())
        m_callback->camera->pause();
}

void CameraManager::resume()
{
    if (isCameraRunning())
        m_callback->camera->resume();
}

bool CameraManager::capture(const QString& path)
{
    return isCameraRunning() && m_callback->camera->capturePhoto(path) == 0;
}

double CameraManager::getVideoDuration() const
{
    return isCameraRunning() ? m_callback->camera->duration() : 0.0;
}

qint64 CameraManager::getVideoFileSize() const
{
    return isCameraRunning() ? m_callback->camera->fileSize() : 0;
}

// Without a camera both values stay as the caller set them, so callers must initialise them.
void CameraManager::getVideoSize(int& width, int& height) const
{
    if (!isCameraRunning())
        return;
    m_callback->camera->videoSize(width, height);
    Log(kLogTag, 1, "camera video size: %s", qUtf8Printable(QStringLiteral("%1x%2").arg(width).arg(height)));
}

void CameraManager::setMic(const QString& uniqueId)
{
    if (isCameraRunning())
        m_callback->camera->setAudioDevice(uniqueId);
}

void CameraManager::setPreset(CameraResolution) { }

bool CameraManager::isSupportPreset(CameraResolution) const
{
    return false;
}
