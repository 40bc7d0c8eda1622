#pragma once

#include "camera/PictureScaler.h"
#include "core/FfmpegPtr.h"
#include "output/FrameSlots.h"
#include "output/RecordingClock.h"
#include "video/PictureQueue.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace screencast {
class MediaFileWriter;
class VideoEncoder;
namespace audio {
class SoundTrack;
}
} // namespace screencast

namespace screencast::camera {

// One recording of a camera into a MOV file: H.264 through the engine's video
// encoder and, when a microphone is named, its sound (AAC), on one timeline
// that the first picture added starts and that pauses cut; the file is cut into
// fragments as it grows, so that a killed recording still plays.
//
// Threads: pictures come from the camera's thread (addPicture) and wait in a
// queue for the recording's own thread, which converts them to the encoder's
// pixel format (or passes them on when they have it) and encodes them; the sound
// track has its threads. pause, resume, the figures and finish come from any
// thread, finish once and after the last addPicture has returned.
class CameraRecording {
public:
    // microphone: the sound server's source to record; empty: no sound. Null,
    // with error filled, when the file cannot be made, no encoder opens or the
    // microphone cannot be recorded; no file is left then.
    static std::unique_ptr<CameraRecording> start(
        const QString& path, QSize size, int frameRate, const QString& microphone, QString* error);
    ~CameraRecording();

    CameraRecording(const CameraRecording&) = delete;
    CameraRecording& operator=(const CameraRecording&) = delete;

    // A picture the camera captured at capturedUs (on RecordingClock::NowUs()'s clock).
    void addPicture(const AVFrame& picture, int64_t capturedUs);
    void pause();
    void resume();
    double seconds() const; // recorded so far, pauses left out; all once finished
    qint64 bytes() const; // written into the file so far
    // The file takes no more: a write or the encoder failed.
    bool failed() const;
    // Stops the sound at the recorded end, writes what the encoder holds and
    // the end of the file. True when the file is complete; a recording without
    // a picture leaves no file.
    bool finish();

private:
    CameraRecording(QSize size, int frameRate, AVPixelFormat encoderFormat);
    void encode();
    AVFramePtr toEncoderFormat(AVFramePtr picture);

    const QSize m_encodedSize; // what the encoder takes
    const int64_t m_startedUs; // on RecordingClock::NowUs()'s clock
    RecordingClock m_clock;
    std::unique_ptr<MediaFileWriter> m_writer;
    std::unique_ptr<VideoEncoder> m_encoder;
    std::unique_ptr<audio::SoundTrack> m_sound; // null without a microphone
    const AVPixelFormat m_encoderFormat;
    PictureScaler m_converter; // the recording's thread
    PictureQueue m_queue;
    std::atomic<bool> m_encoderFailed { false };
    std::atomic<int64_t> m_endUs { -1 }; // the recorded end, once finished
    std::thread m_thread;

    // The camera's thread, then finish().
    FrameSlots m_slots;
    int64_t m_placedSlot = -1; // of the newest picture given a slot
    int64_t m_missedSlots = 0; // no picture came for them
    int64_t m_takenSlotPictures = 0;
    int64_t m_droppedPictures = 0;
};

} // namespace screencast::camera
