#pragma once

#include "camera/CameraInput.h"
#include "camera/CameraSources.h"
#include "camera/PictureScaler.h"
#include "core/FfmpegPtr.h"
#include "engine/CBasePtr.h"
#include "engine/EngineObjects.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class QWidget;

namespace screencast::camera {

class CameraPreview;
class CameraRecording;

// An open camera (OpenCamera): its pictures read and decoded on the camera's
// own thread, the newest one kept for photos and shown in the program's view,
// and handed to the recording while one runs.
//
// Threads: the program's thread calls the CCameraObject functions; the
// camera's thread reads until release() or the camera's end. The newest
// picture, the recording and the microphone are shared under m_mutex. A
// recording is finished by whoever takes it out: stopRecording(), release(),
// or the camera's thread when the camera or the file fails. Callbacks come from
// either thread, never under the lock, and none once release() has begun.
class Camera final : public CCameraObject {
public:
    // Null, with error filled, when the camera does not open. view may be null: no preview.
    static CBasePtr<CCameraObject> open(
        CCameraCallback* callback, QWidget* view, const CameraSource& source, QString* error);

    void release() override;
    void videoSize(int& width, int& height) override;
    int capturePhoto(const QString& path) override;
    int startRecording(const QString& path) override;
    int stopRecording() override;
    void pause() override;
    void resume() override;
    void setAudioDevice(const QString& uniqueId) override;
    double duration() override;
    qint64 fileSize() override;

private:
    Camera(CCameraCallback* callback, QString name, std::unique_ptr<CameraInput> input, QWidget* view);
    ~Camera() override;

    void run();
    void takePicture(AVFramePtr picture, int64_t capturedUs);
    void showInPreview(const AVFrame& picture);
    // Completes a recording that the camera or its file ended, then tells the program.
    void endFailedRecording(std::unique_ptr<CameraRecording> recording);
    // Finishes the recording and keeps its figures; true when the file is complete.
    bool finishRecording(CameraRecording& recording);
    template <class... Args> void tell(void (CCameraCallback::*event)(Args...), Args... args);

    CCameraCallback* const m_callback;
    const QString m_name; // for the log
    const std::unique_ptr<CameraInput> m_input; // read by the camera's thread while it runs
    const std::unique_ptr<CameraPreview> m_preview; // null without a view
    PictureScaler m_previewScaler; // the camera's thread
    std::atomic<bool> m_releasing { false };
    std::thread m_thread;

    mutable std::mutex m_mutex;
    AVFramePtr m_newest;
    std::unique_ptr<CameraRecording> m_recording;
    bool m_ended = false; // the camera's thread is done: nothing more is recorded
    QString m_microphone;
    double m_finishedSeconds = 0.0; // of the last recording
    qint64 m_finishedBytes = 0;
};

} // namespace screencast::camera
