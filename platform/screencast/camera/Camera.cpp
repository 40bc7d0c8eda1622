/*
 * Runs an open camera: its thread reads pictures, shows each in the preview, adds it to the
 * running recording and keeps it for photos. The recording changes hands by being moved out of
 * m_recording under m_mutex, so one thread alone gets to finish it. Opening and finishing files
 * happens outside the lock, which leaves the camera's thread and the program's calls free to go
 * on. release() ends it all: it stops the thread, finishes what still records and deletes the
 * object.
 */
#include "camera/Camera.h"

#include "Log.h"
#include "camera/CameraPreview.h"
#include "camera/CameraRecording.h"
#include "engine/EngineTypes.h"
#include "video/StillPicture.h"

#include <chrono>

using screencast::camera::Camera;

namespace {

// A camera with nothing to read is asked again after this long: short against
// a picture's interval, so that a picture waits little to be shown and
// recorded, and long enough to cost nothing.
constexpr std::chrono::milliseconds NothingToReadWait(4);

// Answers of the CCameraObject functions that return a result.
constexpr int Done = 0;
constexpr int Refused = -1;

} // namespace

CBasePtr<CCameraObject> Camera::open(
    CCameraCallback* callback, QWidget* view, const CameraSource& source, QString* error)
{
    std::unique_ptr<CameraInput> input = CameraInput::open(source, error);
    if (!input)
        return nullptr;
    CBasePtr<CCameraObject> held(new Camera(callback, source.name, std::move(input), view));
    auto* camera = static_cast<Camera*>(held.get());
    // The thread starts once the object is complete: run() uses members declared after m_thread,
    // m_mutex among them, which would not exist yet if it started in the initializer list.
    camera->m_thread = std::thread([camera] { camera->run(); });
    return held;
}

Camera::Camera(CCameraCallback* callback, QString name, std::unique_ptr<CameraInput> input, QWidget* view)
    : m_callback(callback)
    , m_name(std::move(name))
    , m_input(std::move(input))
    , m_preview(view ? std::make_unique<CameraPreview>(view) : nullptr)
    // A preview is small and looked at in passing: bilinear costs two thirds of bicubic.
    , m_previewScaler(AV_PIX_FMT_BGR0, SWS_BILINEAR, "camera")
{
}

Camera::~Camera() = default;

// Args is deduced from the event and from the arguments alike, so an argument's type must match
// the callback's parameter exactly.
template <class... Args> void Camera::tell(void (CCameraCallback::*event)(Args...), Args... args)
{
    // Once release() has begun the program hears nothing more of this camera.
    if (m_callback && !m_releasing)
        (m_callback->*event)(args...);
}

void Camera::release()
{
    // Set before the join, as this flag is what makes run() leave its loop, after the picture at
    // hand or one short wait. The join also works when run() has already returned by itself. The
    // call must not come from the camera's own thread, which cannot join itself.
    m_releasing = true;
    m_thread.join();
    std::unique_ptr<CameraRecording> recording;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        recording = std::move(m_recording);
    }
    // Called without the lock, because finishRecording() takes m_mutex itself and the mutex is not
    // recursive.
    if (recording)
        finishRecording(*recording);
    Log("Screencast", 1, "camera %s closed", qUtf8Printable(m_name));
    // The device closes with the input, before the program can open it again.
    delete this;
}

void Camera::run()
{
    while (!m_releasing) {
        CameraInput::Reading reading = m_input->read();
        if (reading.status == CameraInput::Reading::Ended)
            break;
        // NotYet also stands for a packet of another stream or a picture that did not decode; such
        // a turn waits as well.
        if (reading.status == CameraInput::Reading::NotYet)
            std::this_thread::sleep_for(NothingToReadWait);
        else
            takePicture(std::move(reading.picture), reading.capturedUs);
    }
    // release() finishes a recording still running.
    if (m_releasing)
        return;
    std::unique_ptr<CameraRecording> recording;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the same lock that takes the recording out. A startRecording() under way
        // either stored its recording before this, and it is finished here, or it sees m_ended and
        // refuses; no recording is left without a thread to feed it.
        m_ended = true;
        recording = std::move(m_recording);
    }
    // The program hears of one kind of failure: that of the recording if one ran, otherwise that
    // of the camera.
    if (recording) {
        endFailedRecording(std::move(recording));
        return;
    }
    Log("Screencast", 2, "camera %s: the camera failed", qUtf8Printable(m_name));
    tell(&CCameraCallback::OnErrorOccurred);
}

void Camera::takePicture(AVFramePtr picture, int64_t capturedUs)
{
    // Scaling for the preview comes before the lock, so that it does not hold up the program's
    // calls.
    if (m_preview)
        showInPreview(*picture);
    std::unique_ptr<CameraRecording> failed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_recording) {
            // Adding under the lock keeps stopRecording() from taking the recording away in the
            // middle of a picture.
            m_recording->addPicture(*picture, capturedUs);
            if (m_recording->failed())
                failed = std::move(m_recording);
        }
        m_newest = std::move(picture);
    }
    // Ended after the lock is released: finishRecording() locks again, and the program may call
    // this camera from its callback.
    if (failed)
        endFailedRecording(std::move(failed));
}

void Camera::showInPreview(const AVFrame& picture)
{
    const QSize fitted = m_preview->fittedSize(QSize(picture.width, picture.height));
    // With no area to draw in, the picture skips the preview but still reaches the recording and
    // the photos.
    if (fitted.isEmpty())
        return;
    if (AVFramePtr scaled = m_previewScaler.scale(picture, fitted))
        m_preview->show(ImageOf(std::move(scaled)));
}

void Camera::endFailedRecording(std::unique_ptr<CameraRecording> recording)
{
    const bool complete = finishRecording(*recording);
    Log("Screencast", 2, "camera %s: the recording ended by a failure, its file is %s", qUtf8Printable(m_name),
        complete ? "complete" : "not saved");
    // The error is told before the finish, whose flag is true when the file is not complete.
    tell(&CCameraCallback::OnRecordingErrorOccurred);
    tell(&CCameraCallback::OnFinishRecording, !complete);
}

bool Camera::finishRecording(CameraRecording& recording)
{
    const bool complete = recording.finish();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept so that duration() and fileSize() still answer once the recording is gone.
    m_finishedSeconds = recording.seconds();
    m_finishedBytes = recording.bytes();
    return complete;
}

void Camera::videoSize(int& width, int& height)
{
    // Read without the lock, since the size is set while the input opens and stays the same
    // afterwards.
    width = m_input->size().width();
    height = m_input->size().height();
}

int Camera::capturePhoto(const QString& path)
{
    AVFramePtr newest;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The clone refers to the same picture data instead of copying it, so the lock is held
        // briefly and the camera's thread may replace m_newest while the photo is written. A
        // failed clone is treated like a missing picture.
        if (m_newest)
            newest.reset(av_frame_clone(m_newest.get()));
    }
    if (!newest) {
        Log("Screencast", 2, "camera %s: no picture for a photo yet", qUtf8Printable(m_name));
        return Refused;
    }
    const QSize size(newest->width, newest->height);
    // A scaler of its own, because m_previewScaler belongs to the camera's thread. The size stays
    // the picture's own; the pixel format is what changes.
    PictureScaler toBgrx(AV_PIX_FMT_BGR0, SWS_BICUBIC, "camera");
    const AVFramePtr photo = toBgrx.scale(*newest, size);
    if (!photo || !WriteStillPicture(photo->data[0], photo->linesize[0], size, path, ImageFile_JPG))
        return Refused;
    return Done;
}

int Camera::startRecording(const QString& path)
{
    QString microphone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_recording || m_ended) {
            Log("Screencast", 2, "camera %s: no recording into %s, %s", qUtf8Printable(m_name), qUtf8Printable(path),
                m_recording ? "one runs already" : "the camera has ended");
            return Refused;
        }
        // Copied under the lock, because the start below runs without it.
        microphone = m_microphone;
    }
    QString error;
    std::unique_ptr<CameraRecording> recording
        = CameraRecording::start(path, m_input->size(), m_input->frameRate(), microphone, &error);
    if (!recording) {
        Log("Screencast", 2, "camera %s: cannot record: %s", qUtf8Printable(m_name), qUtf8Printable(error));
        return Refused;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Asked again, as the camera may have ended while the file was being started; the new
        // recording is then dropped on return. m_recording needs no second look as long as
        // recordings are started from the program's one thread.
        if (!m_ended) {
            m_recording = std::move(recording);
            return Done;
        }
    }
    Log("Screencast", 2, "camera %s: the camera ended as the recording started", qUtf8Printable(m_name));
    return Refused;
}

int Camera::stopRecording()
{
    std::unique_ptr<CameraRecording> recording;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // If the camera's thread took a failed recording first, this finds none and the call is
        // refused, so nothing is finished twice.
        recording = std::move(m_recording);
    }
    if (!recording) {
        Log("Screencast", 2, "camera %s: stopRecording, but no recording runs", qUtf8Printable(m_name));
        return Refused;
    }
    const bool complete = finishRecording(*recording);
    tell(&CCameraCallback::OnFinishRecording, !complete);
    return Done;
}

void Camera::pause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a recording the call does nothing, and a later recording does not start paused
    // because of it.
    if (m_recording)
        m_recording->pause();
}

void Camera::resume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording)
        m_recording->resume();
}

void Camera::setAudioDevice(const QString& uniqueId)
{
    Log("Screencast", 1, "camera %s: recordings take %s", qUtf8Printable(m_name),
        uniqueId.isEmpty() ? "no sound" : qUtf8Printable(QStringLiteral("the sound of ") + uniqueId));
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read by the next startRecording(); a recording already running keeps the microphone it
    // started with.
    m_microphone = uniqueId;
}

double Camera::duration()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A running recording gives its own figure; otherwise it is that of the last one finished, or
    // 0 before the first.
    return m_recording ? m_recording->seconds() : m_finishedSeconds;
}

qint64 Camera::fileSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recording ? m_recording->bytes() : m_finishedBytes;
}
