#include "audio/CaptureTimes.h"

#include "audio/AudioFormat.h"

#include <algorithm>

using screencast::audio::CaptureTimes;

namespace {

// A sound card's clock may run slow against the system's by a few hundred parts
// per million: over a window of five seconds the start may then move up by up to
// 2.5 ms (500 ppm), which the track catches up with smoothly.
constexpr int64_t DriftWindowFrames = 5 * screencast::audio::SampleRate;
constexpr double MaxDriftStepUs = 2500.0;
// Sound the server lost leaves every later chunk late by as much: when all that
// arrived within half a second is that late, the start moves up at once, so that
// the sound after the loss keeps its place and the loss is a gap. Far more than
// a clock drifts, or a delivery wavers, in that time.
constexpr int64_t LossWindowUs = 500000;
constexpr double LostSoundUs = 30000.0;

} // namespace

double CaptureTimes::place(int frames, int64_t arrivedUs)
{
    // No frame arrives before it was captured: each chunk bounds the start from
    // above, and the tightest bound is the start. Deliveries that come late
    // (scheduling, the server's own pace) only give looser bounds.
    m_frames += frames;
    const double boundUs = double(arrivedUs) - double(m_frames) * MicrosecondsPerFrame;
    if (!m_anchored || boundUs < m_startUs) {
        m_startUs = boundUs;
        m_anchored = true;
        m_lossWindow = Window { 0, arrivedUs };
    }
    followLoss(arrivedUs);
    m_lossWindow.boundUs = std::min(m_lossWindow.boundUs, boundUs);
    m_driftWindow.boundUs = std::min(m_driftWindow.boundUs, boundUs);
    m_driftWindow.frames += frames;
    followDrift();
    return m_startUs + double(m_frames - frames) * MicrosecondsPerFrame;
}

double CaptureTimes::endUs() const
{
    return m_anchored ? m_startUs + double(m_frames) * MicrosecondsPerFrame : 0.0;
}

void CaptureTimes::followLoss(int64_t arrivedUs)
{
    // Windows go by arrival: after a held-up reader, the burst of what waited
    // starts a window of its own, whose last chunks arrived as soon as they could.
    if (arrivedUs - m_lossWindow.beginUs < LossWindowUs)
        return;
    const double lateUs = m_lossWindow.boundUs - m_startUs;
    if (lateUs > LostSoundUs) {
        m_startUs += lateUs;
        m_driftWindow = Window();
    }
    m_lossWindow = Window { 0, arrivedUs };
}

void CaptureTimes::followDrift()
{
    // When even the tightest bound of a whole window is looser than the start,
    // the device's clock runs slow against ours: the start moves up by at most a step.
    if (m_driftWindow.frames < DriftWindowFrames)
        return;
    m_startUs += std::clamp(m_driftWindow.boundUs - m_startUs, 0.0, MaxDriftStepUs);
    m_driftWindow = Window();
}
