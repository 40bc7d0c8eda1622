#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace screencast {

// The one timeline of a recording: microseconds of recorded time, pauses left
// out. Every input (the screen, a sound track) stamps what it captures with
// NowUs() and asks toTimelineUs() where that lands; nothing captured during a
// pause or before the start lands anywhere. Thread-safe.
class RecordingClock {
public:
    // Microseconds of CLOCK_MONOTONIC, the clock all inputs stamp with.
    static int64_t NowUs();

    // The timeline begins at atUs; later calls change nothing.
    void start(int64_t atUs);
    void pause(int64_t atUs);
    void resume(int64_t atUs);
    bool paused() const;
    // Recorded time of a capture instant; none before the start or within a pause.
    std::optional<int64_t> toTimelineUs(int64_t atUs) const;
    // Where a capture instant lands, and the first later instant at which the
    // timeline starts, pauses or resumes: the instants in between land side by side.
    struct Span {
        std::optional<int64_t> timelineUs;
        int64_t untilUs = 0; // INT64_MAX when no change is known yet
    };
    Span spanAt(int64_t atUs) const;
    // Recorded time up to atUs; a pause holds it still. 0 before the start.
    int64_t recordedUs(int64_t atUs) const;

private:
    struct Pause {
        int64_t beginUs = 0;
        int64_t endUs = 0; // INT64_MAX while it lasts
    };

    int64_t pausedBeforeUs(int64_t atUs) const;
    std::optional<int64_t> toTimelineUsLocked(int64_t atUs) const;

    mutable std::mutex m_mutex;
    std::optional<int64_t> m_startUs;
    bool m_paused = false;
    std::vector<Pause> m_pauses;
};

} // namespace screencast
