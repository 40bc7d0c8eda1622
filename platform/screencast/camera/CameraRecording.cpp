/*
 * Sets up a camera recording in order and then runs it as a pipeline. addPicture gives each
 * picture a slot number and queues it, encode takes pictures off on the recording's own thread,
 * and finish ends the queue, joins that thread and closes the file. A null picture in the queue is
 * the end mark. One clock, started by the first picture, serves the picture slots, the sound track
 * and seconds(). The slot counters are plain integers, so finish may read them only when no
 * addPicture call is running.
 */
#include "camera/CameraRecording.h"

#include "Log.h"
#include "audio/SoundTrack.h"
#include "engine/RecordEnums.h"
#include "output/MediaFileWriter.h"
#include "video/EncoderSettings.h"
#include "video/VideoEncoder.h"

#include <chrono>

using screencast::camera::CameraRecording;

std::unique_ptr<CameraRecording> CameraRecording::start(
    const QString& path, QSize size, int frameRate, const QString& microphone, QString* error)
{
    const std::optional<EncoderSettings> settings
        = ChooseEncoderSettings(OutputVideo_MOV, RP_H264, RP_Quality_Middle, false);
    if (!settings) {
        *error = QStringLiteral("no H.264 settings for a MOV file");
        return nullptr;
    }
    // The encoder may need another size than the camera delivers; toEncoderFormat then scales
    // every picture to this one.
    const QSize encodedSize = EncodableSize(size, *settings);
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<CameraRecording> recording(new CameraRecording(encodedSize, frameRate, settings->pixelFormat));
    recording->m_writer = MediaFileWriter::create(path, settings->muxer, settings->muxerOptions, error);
    if (!recording->m_writer)
        return nullptr;
    recording->m_encoder = VideoEncoder::open(*settings, encodedSize, frameRate, settings->globalHeader, error);
    if (!recording->m_encoder)
        return nullptr;
    const int streamIndex = recording->m_writer->addStream(recording->m_encoder->context());
    if (streamIndex < 0) {
        *error = QStringLiteral("the file takes no video stream");
        return nullptr;
    }
    recording->m_encoder->setOutput(recording->m_writer.get(), streamIndex);
    if (!microphone.isEmpty()) {
        AudioOpt sound;
        sound.recordMicrophone = true;
        sound.codec = AudioCodec_AAC;
        sound.quality = RP_Quality_Middle;
        recording->m_sound = std::make_unique<audio::SoundTrack>(OutputVideo_MOV, sound, microphone);
        if (!recording->m_sound->addStream(*recording->m_writer)) {
            *error = QStringLiteral("the file takes no sound stream");
            return nullptr;
        }
    }
    // The header describes the file's streams, so video and sound are both added before it is
    // written.
    if (!recording->m_writer->writeHeader()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return nullptr;
    }
    // The microphone going away later leaves silence in the file: the camera goes on.
    if (recording->m_sound && !recording->m_sound->start(recording->m_clock, [path](SRErrorCode code) {
            // The callback holds its own copy of path, because it can run after start has
            // returned.
            Log("Screencast", 2, "camera recording %s: sound error %d", qUtf8Printable(path), code);
        })) {
        *error = QStringLiteral("the microphone %1 cannot be recorded").arg(microphone);
        return nullptr;
    }
    // The thread starts last, when everything encode() uses exists, so the failing returns above
    // have no thread to end. The raw pointer stays good because finish or the destructor joins the
    // thread before the members go.
    recording->m_thread = std::thread([raw = recording.get()] { raw->encode(); });
    Log("Screencast", 1, "camera recording %dx%d at %d fps into %s, %s", encodedSize.width(), encodedSize.height(),
        frameRate, qUtf8Printable(path), microphone.isEmpty() ? "no sound" : qUtf8Printable(microphone));
    return recording;
}

CameraRecording::CameraRecording(QSize size, int frameRate, AVPixelFormat encoderFormat)
    : m_encodedSize(size)
    , m_startedUs(RecordingClock::NowUs())
    , m_encoderFormat(encoderFormat)
    // Same size in and out: the filter matters for chroma only; bicubic is what
    // the screen recordings use.
    , m_converter(encoderFormat, SWS_BICUBIC, "camera")
    , m_slots(frameRate)
{
}

CameraRecording::~CameraRecording()
{
    // A recording dropped unfinished (its start failed) still ends its thread.
    if (m_thread.joinable()) {
        // Destroying a std::thread that is still joinable ends the program, so the loop gets its
        // end mark and is joined first. After finish the thread is no longer joinable and this is
        // skipped.
        m_queue.push({ nullptr, 0 }, PictureQueue::Wait);
        m_thread.join();
    }
}

void CameraRecording::addPicture(const AVFrame& picture, int64_t capturedUs)
{
    // A picture read since the start may have been captured before it.
    if (capturedUs < m_startedUs)
        return;
    // The first picture starts the timeline; later calls change nothing.
    m_clock.start(capturedUs);
    // Without a time on the timeline the picture takes no slot and enters none of the counters.
    const std::optional<int64_t> timelineUs = m_clock.toTimelineUs(capturedUs);
    if (!timelineUs) {
        m_slots.restart();
        return;
    }
    // At 30 fps a slot lasts about 33 ms, so a camera that delivers faster can bring a second
    // picture for the same slot. It is counted but not encoded.
    const std::optional<int64_t> slot = m_slots.place(*timelineUs);
    if (!slot) {
        ++m_takenSlotPictures;
        return;
    }
    // Counts the slots skipped since the last placed picture: after slot 4, a picture in slot 7
    // leaves 5 and 6 missed, 7 - 4 - 1 = 2. The first picture has no predecessor and counts none.
    if (m_placedSlot >= 0)
        m_missedSlots += *slot - m_placedSlot - 1;
    // Moved on before the push, so that a picture the queue refuses counts as dropped and its slot
    // is not counted as missed too.
    m_placedSlot = *slot;
    // The clone shares a reference-counted picture's pixels but has its own pts, so the camera's
    // frame stays untouched.
    AVFramePtr queued(av_frame_clone(&picture));
    if (!queued) {
        m_encoderFailed = true;
        return;
    }
    // From here on pts counts slots, not microseconds.
    queued->pts = *slot;
    if (!m_queue.push({ std::move(queued), 0 }) && m_droppedPictures++ == 0)
        Log("Screencast", 2, "camera recording: the encoder falls behind, pictures are dropped");
}

void CameraRecording::pause()
{
    m_clock.pause(RecordingClock::NowUs());
}

void CameraRecording::resume()
{
    m_clock.resume(RecordingClock::NowUs());
}

double CameraRecording::seconds() const
{
    // Read once, so that a finish() running meanwhile cannot change the value between the test and
    // its use. It is negative until finish() stores the end, after which the result stands still.
    const int64_t endUs = m_endUs.load();
    return double(endUs >= 0 ? endUs : m_clock.recordedUs(RecordingClock::NowUs())) / 1e6;
}

qint64 CameraRecording::bytes() const
{
    return m_writer->bytesWritten();
}

bool CameraRecording::failed() const
{
    return m_encoderFailed || m_writer->failed();
}

void CameraRecording::encode()
{
    // A failed conversion or encode sets m_encoderFailed, which failed() reports both to this loop
    // and to the program.
    EncodeQueuedPictures(
        m_queue, *m_encoder, *m_writer, [this] { return failed(); },
        [this](AVFramePtr picture) {
            const AVFramePtr converted = toEncoderFormat(std::move(picture));
            if (!converted || !m_encoder->encode(converted.get()))
                m_encoderFailed = true;
        });
}

screencast::AVFramePtr CameraRecording::toEncoderFormat(AVFramePtr picture)
{
    // A picture that already fits goes on without a copy.
    if (picture->format == m_encoderFormat && picture->width == m_encodedSize.width()
        && picture->height == m_encodedSize.height())
        return picture;
    // The scaler makes a new frame that knows nothing of the slot, so pts is carried over by hand.
    AVFramePtr converted = m_converter.scale(*picture, m_encodedSize);
    if (converted)
        converted->pts = picture->pts;
    return converted;
}

bool CameraRecording::finish()
{
    // The end is read once and used for the sound, the slots and the log, so that they all agree
    // on it.
    const int64_t endUs = m_clock.recordedUs(RecordingClock::NowUs());
    m_endUs = endUs;
    if (m_sound)
        m_sound->stop(endUs);
    // With the last picture in slot 7 and an end slot of 10, slots 8 and 9 are added as missed: 10
    // - 7 - 1 = 2.
    const int64_t endSlot = m_slots.endSlot(endUs);
    // The last picture lasts until the end: the slots after it had none.
    if (m_placedSlot >= 0)
        m_missedSlots += endSlot - m_placedSlot - 1;
    // The end mark carries the end slot and must not be dropped like a picture, hence the wait.
    m_queue.push({ nullptr, endSlot }, PictureQueue::Wait);
    // The encoder belongs to the other thread until this join; only afterwards is its count final
    // and may the file be closed.
    m_thread.join();
    const int64_t pictures = m_encoder->picturesEncoded();
    // A file without pictures plays nowhere: the writer removes it when it is not finished.
    const bool complete = pictures > 0 && m_writer->finish();
    // Every slot up to the end holds a picture, a dropped one, or was missed.
    Log("Screencast", 1,
        "camera recording ended at %.3f s in %lld slots: %lld pictures, %lld slots missed, %lld in a slot already "
        "taken, %lld dropped, file %s",
        double(endUs) / 1e6, qint64(endSlot), qint64(pictures), qint64(m_missedSlots), qint64(m_takenSlotPictures),
        qint64(m_droppedPictures), complete ? "complete" : (pictures > 0 ? "incomplete" : "removed"));
    return complete;
}
