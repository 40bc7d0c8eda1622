/*
 * Ties a capture to a track on the recording's timeline. The capture's callbacks push samples into
 * the assembler and note a loss in an atomic, while the writer's side asks how far the sound
 * reaches, takes it and passes the loss on. The callbacks hold raw pointers into the track, so
 * m_capture has to stay declared after the members they use: it is then destroyed first.
 */
#include "audio/SourceTrack.h"

#include "Log.h"
#include "core/EngineContext.h"

#include <algorithm>
#include <thread>

using screencast::audio::SourceTrack;

namespace {

// How often the waits look whether the sound is in.
constexpr std::chrono::milliseconds SoundPoll(5);

SRErrorCode lossCode(SourceTrack::Kind kind, screencast::audio::PulseCapture::Loss loss)
{
    // A lost server takes both kinds of source with it, so the kind matters only when the source
    // alone is lost.
    if (loss == screencast::audio::PulseCapture::Loss::Server)
        return SRError_AudioHardwareNotRunning;
    return kind == SourceTrack::Kind::Microphone ? SRError_Microphone : SRError_VirtualDriverStream;
}

} // namespace

SourceTrack::SourceTrack(Kind kind, const RecordingClock& clock, int64_t shiftUs, RecordingErrors& errors)
    : m_kind(kind)
    , m_shiftUs(shiftUs)
    , m_errors(errors)
    , m_assembler(clock, shiftUs)
{
}

std::unique_ptr<SourceTrack> SourceTrack::open(
    Kind kind, const QString& source, const RecordingClock& clock, int64_t shiftUs, RecordingErrors& errors)
{
    std::unique_ptr<SourceTrack> track(new SourceTrack(kind, clock, shiftUs, errors));
    // These addresses stay valid when the track is returned, because only the owning pointer
    // moves, not the object.
    TrackAssembler* assembler = &track->m_assembler;
    std::atomic<int>* loss = &track->m_loss;
    track->m_capture = PulseCapture::open(
        source,
        [assembler](double firstSampleUs, const Sample* samples, int frames) {
            assembler->push(firstSampleUs, samples, frames);
        },
        // The server's thread holds its lock here: the program hears of it from reportLoss().
        [loss](PulseCapture::Loss lost) { loss->store(int(lost)); });
    if (!track->m_capture)
        return nullptr;
    return track;
}

void SourceTrack::reportLoss()
{
    // Reading and clearing in one step reports a loss once, and keeps one stored just afterwards
    // for the next call.
    const int loss = m_loss.exchange(NoLoss);
    if (loss == NoLoss)
        return;
    m_errors.report(lossCode(m_kind, PulseCapture::Loss(loss)),
        m_kind == Kind::Microphone ? "the microphone went away" : "the system sound went away");
}

int64_t SourceTrack::readyFrames(int64_t staleFrames) const
{
    // Frames beyond the arrived ones come out of take() as zeros: 48000 arrived and 96000 stale
    // give 96000, the second half silent.
    return std::max(m_assembler.arrivedFrames(), staleFrames);
}

// Polls the capture's atomics until enough sound is in, the source is lost or the deadline passes;
// a closed capture returns at once. With a shift of -200 ms, it waits for sound captured up to 200
// ms after untilUs, because that is what lands at untilUs in the track.
void SourceTrack::waitForSound(int64_t untilUs, int64_t deadlineUs) const
{
    // The sound of the instant lands shifted in the track: that much more or less is needed.
    while (m_capture && !m_capture->isLost() && m_capture->deliveredUntilUs() + double(m_shiftUs) < double(untilUs)
        && RecordingClock::NowUs() < deadlineUs)
        std::this_thread::sleep_for(SoundPoll);
}

std::vector<std::unique_ptr<SourceTrack>> screencast::audio::OpenSourceTracks(bool systemSound, bool microphone,
    const RecordingClock& clock, int64_t systemSoundShiftUs, RecordingErrors& errors, const QString& microphoneSource)
{
    std::vector<std::unique_ptr<SourceTrack>> tracks;
    const std::shared_ptr<EngineContext> context = EngineContext::require("sound recording");
    // A context that cannot be had ends the same way as an absent server, with no tracks.
    const std::optional<PulseDevices> devices = context ? context->soundDevices() : std::nullopt;
    if (!devices) {
        Log("Screencast", 2, "no sound server: no sound can be recorded");
        return {};
    }
    const auto add = [&](SourceTrack::Kind kind, const QString& source, int64_t shiftUs, const char* what) {
        if (source.isEmpty()) {
            Log("Screencast", 2, "no %s to record", what);
            return false;
        }
        std::unique_ptr<SourceTrack> track = SourceTrack::open(kind, source, clock, shiftUs, errors);
        if (!track)
            return false;
        tracks.push_back(std::move(track));
        return true;
    };
    if (systemSound
        && !add(SourceTrack::Kind::SystemSound, devices->systemSoundSource(), systemSoundShiftUs, "system sound"))
        return {};
    const QString microphoneChosen = microphoneSource.isEmpty() ? devices->microphoneSource() : microphoneSource;
    // The microphone is placed unshifted. If it fails, the system sound track opened before it is
    // destroyed on return, which ends its capture, so a caller never gets half of what it asked
    // for.
    if (microphone && !add(SourceTrack::Kind::Microphone, microphoneChosen, 0, "microphone"))
        return {};
    return tracks;
}
