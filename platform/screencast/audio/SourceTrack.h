#pragma once

#include "audio/PulseCapture.h"
#include "audio/RecordingErrors.h"
#include "audio/TrackAssembler.h"
#include "output/RecordingClock.h"

#include <atomic>
#include <memory>
#include <vector>

namespace screencast::audio {

// One sound source of a recording: its capture, and its track on the
// recording's timeline from which the writer takes the sound.
class SourceTrack {
public:
    enum class Kind { SystemSound, Microphone };

    // Null, with the reason logged, when the source cannot be recorded. A loss
    // during the recording goes to errors through reportLoss(); the track then
    // goes on in silence.
    static std::unique_ptr<SourceTrack> open(
        Kind kind, const QString& source, const RecordingClock& clock, int64_t shiftUs, RecordingErrors& errors);

    Kind kind() const { return m_kind; }

    // The frames that can be taken now: what has arrived, and at least all up to
    // staleFrames, so that a source that stalls does not hold the recording back.
    int64_t readyFrames(int64_t staleFrames) const;
    std::vector<Sample> take(int64_t endFrame) { return m_assembler.take(endFrame); }
    int64_t takenFrames() const { return m_assembler.takenFrames(); }

    // Waits, up to the monotonic instant deadlineUs, until the sound captured before untilUs has come in.
    void waitForSound(int64_t untilUs, int64_t deadlineUs) const;
    // Ends the capture; the track keeps what it has.
    void close() { m_capture.reset(); }
    // Reports a loss of the source since the last call, once. Called by the
    // writer with no lock held, so that the program may call back into the engine.
    void reportLoss();

private:
    SourceTrack(Kind kind, const RecordingClock& clock, int64_t shiftUs, RecordingErrors& errors);

    static constexpr int NoLoss = -1;

    const Kind m_kind;
    const int64_t m_shiftUs;
    RecordingErrors& m_errors;
    std::atomic<int> m_loss { NoLoss }; // a PulseCapture::Loss, set on the server's thread
    TrackAssembler m_assembler;
    std::unique_ptr<PulseCapture> m_capture;
};

// The sources to record, as the sound server has them now: the system sound (the
// default output's monitor) and the microphone (microphoneSource, or the default
// input when that is empty). Empty, with the reason logged, when one that is
// asked for is missing or cannot be recorded.
std::vector<std::unique_ptr<SourceTrack>> OpenSourceTracks(bool systemSound, bool microphone,
    const RecordingClock& clock, int64_t systemSoundShiftUs, RecordingErrors& errors,
    const QString& microphoneSource = QString());

} // namespace screencast::audio
