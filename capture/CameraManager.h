#pragma once

#include "foundation/Singleton.h"

#include <QString>
#include <QStringList>

#include <memory>

class CameraCallback;
class QWidget;

// The one place that talks to the engine's cameras: lists them and opens one into a view for a
// live preview. A process-wide object, created by instance() and destroyed by release().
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
    // Opens the default camera into view's native window; recordMode is true for the webcam
    // recorder, false for the overlay shown during screen recordings.
    bool openCamera(QWidget* view, bool recordMode);
    // Opens the camera of that display name; the camera open before is closed first.
    bool openCamera(const QString& name, QWidget* view, bool recordMode);

private:
    CameraManager();
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    friend class Singleton<CameraManager>;
    std::unique_ptr<CameraCallback> m_callback;
};
