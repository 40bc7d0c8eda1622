#pragma once

#include "engine/EngineTypes.h"

#include <cstdint>
#include <functional>

namespace screencast {

class MediaFileWriter;
class RecordingClock;

// A stream recorded into the same file beside the screen: the sound track.
// The video recorder owns its tracks and calls them in this order:
// - addStream, on the program's thread while the recorder is made, before the
//   file's header is written;
// - start, when the recording starts and before the screen input opens: the
//   track opens its device, stamps what it captures with RecordingClock::NowUs(),
//   maps each stamp with clock.toTimelineUs() (nothing maps before the screen's
//   first picture starts the timeline, or during a pause), and writes its encoded
//   packets from its own thread with MediaFileWriter::write();
// - stop, at the end, after the screen input has closed: the track stops
//   capturing at the recorded time endTimelineUs and flushes its encoder.
class RecordingTrack {
public:
    using ErrorReport = std::function<void(SRErrorCode)>;

    virtual ~RecordingTrack() = default;
    virtual bool addStream(MediaFileWriter& writer) = 0;
    // reportError may be called from any thread, with the device error codes.
    virtual bool start(RecordingClock& clock, ErrorReport reportError) = 0;
    virtual void stop(int64_t endTimelineUs) = 0;
};

} // namespace screencast
