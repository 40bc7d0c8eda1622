/*
 * Mixes the tracks of an audio recording into one encoded file on a thread of its own. create()
 * checks the request and settles the range of frames, and the constructor starts run(), which
 * leaves the work to convert(): read a block of each track, mix, encode, repeat. Meanwhile
 * progress() can be polled, and the callback gets the result unless release() came first. Both
 * threads share m_released, which ends the loop early.
 */
#include "player/AudioConversion.h"

#include "Log.h"
#include "audio/AudioMixer.h"
#include "audio/AudioRecordFiles.h"
#include "core/EngineContext.h"
#include "engine/RecordEnums.h"
#include "player/AudioFileEncoder.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

using screencast::player::AudioConverter;
using screencast::player::AudioFrameRange;
namespace AudioRecordFiles = screencast::audio::AudioRecordFiles;

namespace {

constexpr double FullPercent = 100.0;

double seconds(int64_t frames)
{
    return double(frames) / screencast::audio::SampleRate;
}

// The frames to convert: the range the user kept, else the whole recording.
AudioFrameRange framesToConvert(int64_t recordedFrames)
{
    const auto frameAt = [recordedFrames](double atS) {
        // Times beyond the recording are cut to its ends.
        return std::clamp<int64_t>(std::llround(atS * screencast::audio::SampleRate), 0, recordedFrames);
    };
    const std::optional<AudioRecordFiles::KeptRange> kept = AudioRecordFiles::LastKeptRange();
    if (!kept)
        return { 0, recordedFrames };
    const int64_t beginFrame = frameAt(kept->beginS);
    // An end before the beginning gives an empty range, which create() refuses.
    return { beginFrame, std::max(beginFrame, frameAt(kept->endS)) };
}

// A recorder of the open engine is writing the tracks now.
bool recordingBeingWritten()
{
    const std::shared_ptr<screencast::EngineContext> context = screencast::EngineContext::current();
    return context && context->audioFilesTaken();
}

} // namespace

AudioConverter* AudioConverter::create(CAudioConvertCallback* callback, const QString& path, int fileType, int quality)
{
    const AudioTargetFormat* format = FindAudioTargetFormat(fileType);
    if (!format) {
        Log("Screencast", 2, "scAudioConvert: %d is no audio file type", fileType);
        return nullptr;
    }
    if (quality < RP_Quality_Lowest || quality > RP_Quality_Lossless) {
        Log("Screencast", 2, "scAudioConvert: %d is no quality", quality);
        return nullptr;
    }
    if (path.isEmpty()) {
        Log("Screencast", 2, "scAudioConvert: no file to write");
        return nullptr;
    }
    if (recordingBeingWritten()) {
        Log("Screencast", 2, "scAudioConvert: the audio recording is still being written");
        return nullptr;
    }
    const QStringList tracks = AudioRecordFiles::Tracks();
    // Less than half a frame rounds to 0 and counts as no recording.
    const int64_t recordedFrames = std::llround(AudioRecordFiles::DurationSeconds() * audio::SampleRate);
    if (tracks.isEmpty() || recordedFrames == 0) {
        Log("Screencast", 2, "scAudioConvert: there is no audio recording to convert");
        return nullptr;
    }
    const AudioFrameRange range = framesToConvert(recordedFrames);
    // convert() divides by this length for its progress, so an empty range must not get through.
    if (range.frames() == 0) {
        Log("Screencast", 2, "scAudioConvert: the kept range at %.3f s holds no sound", seconds(range.beginFrame));
        return nullptr;
    }
    // The caller holds the converter until it calls release(), which deletes it.
    return new AudioConverter(callback, path, *format, quality, tracks, range);
}

// The thread may run before the constructor returns. Members are initialized in the order of their
// declaration, not of this list, so m_thread has to be declared after all that run() uses.
AudioConverter::AudioConverter(CAudioConvertCallback* callback, QString path, const AudioTargetFormat& format,
    int quality, QStringList tracks, AudioFrameRange range)
    : m_callback(callback)
    , m_path(std::move(path))
    , m_format(format)
    , m_quality(quality)
    , m_tracks(std::move(tracks))
    , m_range(range)
    , m_thread(&AudioConverter::run, this)
{
}

AudioConverter::~AudioConverter()
{
    // Set before the join, so that the loop stops after its current round instead of converting
    // the rest. The join has to come before the members go, as the thread still uses them.
    m_released = true;
    m_thread.join();
}

// Must be called from another thread than the one OnComplete runs on: the destructor joins that
// thread, and a thread cannot join itself.
void AudioConverter::release()
{
    delete this;
}

double AudioConverter::progress()
{
    return m_progressPercent.load();
}

void AudioConverter::run()
{
    Log("Screencast", 1, "audio conversion of %d track(s), %.3f to %.3f s, into %s: %s, %s", int(m_tracks.size()),
        seconds(m_range.beginFrame), seconds(m_range.endFrame), qUtf8Printable(m_path), m_format.encoder,
        qUtf8Printable(DescribeAudioQuality(m_format, m_quality)));
    QElapsedTimer clock;
    clock.start();
    const SRErrorCode code = convert();
    // A release seen here silences the callback, whatever convert() returned. One that comes later
    // waits in the destructor until OnComplete has returned.
    if (m_released) {
        Log("Screencast", 1, "audio conversion into %s stopped", qUtf8Printable(m_path));
        return;
    }
    if (code == SRError_None) {
        // Set before the callback, so that progress() asked from within it gives 100 already.
        m_progressPercent = FullPercent;
        Log("Screencast", 1, "audio conversion into %s done in %.2f s", qUtf8Printable(m_path),
            double(clock.elapsed()) / 1000.0);
    }
    if (m_callback)
        m_callback->OnComplete(code);
}

SRErrorCode AudioConverter::convert()
{
    const auto fail = [this](SRErrorCode code, const QString& what) {
        Log("Screencast", 2, "audio conversion into %s failed: %s", qUtf8Printable(m_path), qUtf8Printable(what));
        return code;
    };
    QString error;
    std::vector<std::unique_ptr<AudioTrackReader>> tracks;
    for (const QString& path : m_tracks) {
        tracks.push_back(AudioTrackReader::open(path, m_range, &error));
        if (!tracks.back())
            return fail(SRError_Unknown, error);
    }
    AudioConversionFailure failure;
    const std::unique_ptr<AudioFileEncoder> target = AudioFileEncoder::create(m_path, m_format, m_quality, &failure);
    if (!target)
        return fail(failure.code, failure.what);
    // Made after the encoder, whose sample format and frame size decide what the mixer has to
    // deliver.
    const std::unique_ptr<audio::AudioMixer> mixer
        = audio::AudioMixer::create(int(tracks.size()), target->sampleFormat(), target->frameSize(), &error);
    if (!mixer)
        return fail(SRError_Unknown, error);

    std::vector<audio::Sample> samples;
    bool soundLeft = true;
    while (soundLeft && !m_released) {
        // One track with samples is enough for another round, so shorter tracks may run out early;
        // the loop ends after a round in which none gave any.
        soundLeft = false;
        for (size_t input = 0; input < tracks.size(); ++input) {
            // Asked before read(), to get the position of the block's first frame rather than of
            // its end.
            const int64_t firstFrame = tracks[input]->framesRead();
            if (!tracks[input]->read(&samples, &error))
                return fail(SRError_Unknown, error);
            if (samples.empty())
                continue;
            soundLeft = true;
            if (!mixer->push(int(input), samples, firstFrame))
                return fail(SRError_Unknown, QStringLiteral("the sound cannot be mixed"));
        }
        // Reached once, in the last round. The pull loop below still runs after it, so what the
        // mixer held back is encoded before finish().
        if (!soundLeft && !mixer->end())
            return fail(SRError_Unknown, QStringLiteral("the end of the sound cannot be mixed"));
        while (const AVFramePtr frame = mixer->pull()) {
            if (!target->encode(frame.get(), &failure))
                return fail(failure.code, failure.what);
        }
        // The first track stands for all of them, since they were opened with the same range:
        // 12000 of 48000 frames read gives 25.
        m_progressPercent = FullPercent * double(tracks.front()->framesRead()) / double(m_range.frames());
    }
    // Not complete; a released conversion tells nobody.
    if (m_released)
        return SRError_Unknown;
    if (!target->finish(&failure))
        return fail(failure.code, failure.what);
    return SRError_None;
}
