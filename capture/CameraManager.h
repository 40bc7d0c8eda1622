#pragma once

#include "foundation/Singleton.h"
#include "recorder/RecordParameter.h"

#include <QString>
#include <QStringList>

#include <memory>

class CameraCallback;
class QWidget;

// The one place that talks to the engine's cameras: lists them, opens one into a view for a live
// preview, records the open camera to a movie with or without the microphone, takes photos, and
// reports the camera's events on the signal hub. A process-wide object, created by instance() and
// destroyed by release(), which closes the camera. UI thread.
class CameraManager : private Singleton<CameraManager> {
public:
    using Singleton::instance;
    // Deletes the facade and with it any open camera; nothing when none exists.
    using Singleton::release;

    // The names of the cameras whose unique id is the engine's default camera: at most one name,
    // empty when there is no camera.
    QStringList getCameras() const;
    QString getDefualCamera() const;

    bool isCameraRunning() const;
    // Opens the default camera into view's window; recordMode is true for the webcam recorder,
    // false for the overlay shown during screen recordings. The camera open before is closed first:
    // a device takes one opener at a time.
    bool openCamera(QWidget* view, bool recordMode);
    // Opens the camera of that display name; the camera open before is closed first.
    bool openCamera(const QString& name, QWidget* view, bool recordMode);

    // Records the open camera into path, with the default microphone when micName is not empty
    // (whatever it names), else without sound. False when no camera is open or the engine refuses.
    bool record(const QString& path, const QString& micName);
    // False when no camera is open or the engine could not stop; the end comes on the hub
    // (cameraRecordFinish).
    bool stopRecord();
    // Without an open camera these do nothing and measure 0.
    void pause();
    void resume();
    // A JPEG photo of the open camera into path.
    bool capture(const QString& path);
    // Seconds recorded and bytes written so far.
    double getVideoDuration() const;
    qint64 getVideoFileSize() const;
    // Fills width and height with the open camera's picture size; nothing without a camera.
    void getVideoSize(int& width, int& height) const;
    // The sound device to record: empty for none.
    void setMic(const QString& uniqueId);
    // The engine offers no resolution presets.
    void setPreset(CameraResolution preset);
    bool isSupportPreset(CameraResolution preset) const;

private:
    CameraManager();
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    friend class Singleton<CameraManager>;
    std::unique_ptr<CameraCallback> m_callback;
};
