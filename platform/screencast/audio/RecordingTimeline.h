#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace screencast::audio {

// When a recording runs, in monotonic time, and where each instant lands in the
// recorded file: pauses are cut out, so the file has one continuous timeline.
// Every input of a recording cuts its own data with the same timeline, so sound
// and picture are cut at the same instants. Safe to share between threads.
class RecordingTimeline {
public:
    // A stretch of monotonic time that is recorded, starting positionUs into the file.
    struct Span {
        int64_t beginUs = 0;
        int64_t endUs = 0; // exclusive; the largest int64 while it is still running
        int64_t positionUs = 0;
    };

    // Each returns false when it does not fit the state (start twice, pause while paused...).
    bool start(int64_t nowUs);
    bool pause(int64_t nowUs);
    bool resume(int64_t nowUs);
    // The end: nothing after nowUs is recorded, whatever the state.
    void stop(int64_t nowUs);

    bool isStarted() const;
    bool isPaused() const;
    // How much of the file lies before the monotonic instant: 0 before the start,
    // and standing still while paused and after the stop.
    int64_t positionAt(int64_t monotonicUs) const;
    // The recorded spans that overlap [beginUs, endUs), in order.
    std::vector<Span> spansIn(int64_t beginUs, int64_t endUs) const;

private:
    int64_t positionAtLocked(int64_t monotonicUs) const;
    bool runningLocked() const;

    mutable std::mutex m_mutex;
    std::vector<Span> m_spans;
    bool m_stopped = false;
};

} // namespace screencast::audio
