#pragma once

#include <cstdint>
#include <limits>

namespace screencast::audio {

// Tells when the frames of one source were captured, on the monotonic clock,
// from the instants at which its chunks arrive: the server says neither when
// a stream started nor when it lost sound (an overrun, a suspended source).
// Consecutive chunks lie side by side unless sound was lost between them.
class CaptureTimes {
public:
    // frames more arrived at arrivedUs: the capture instant of their first frame.
    double place(int frames, int64_t arrivedUs);
    // The instant up to which frames have been placed; 0 before the first.
    double endUs() const;

private:
    // The tightest bound on the start among a stretch of chunks.
    struct Window {
        int64_t frames = 0;
        int64_t beginUs = 0; // when its first chunk arrived
        double boundUs = std::numeric_limits<double>::max();
    };

    void followLoss(int64_t arrivedUs);
    void followDrift();

    double m_startUs = 0.0; // of the first frame, had no sound been lost
    int64_t m_frames = 0;
    bool m_anchored = false;
    Window m_lossWindow;
    Window m_driftWindow;
};

} // namespace screencast::audio
