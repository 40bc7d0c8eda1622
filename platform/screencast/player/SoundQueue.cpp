/*
 * Matches queued sound to the output's place by frame number, under one lock for both threads.
 * Each take moves the output on by exactly the frames asked for, whatever was queued, and that is
 * what keeps its count equal to the movie's time.
 */
#include "player/SoundQueue.h"

#include <algorithm>
#include <cmath>

using screencast::audio::Channels;
using screencast::player::SoundQueue;

void SoundQueue::reset(double positionS)
{
    const auto frame = int64_t(std::llround(positionS * audio::SampleRate));
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_samples.clear();
    m_firstFrame = frame;
    m_outputFrame = frame;
}

void SoundQueue::append(int64_t firstFrame, const audio::Sample* samples, int64_t frames)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // firstFrame counts only when the queue is empty; otherwise the samples are taken to follow on
    // directly.
    if (m_samples.empty())
        m_firstFrame = firstFrame;
    m_samples.insert(m_samples.end(), samples, samples + frames * Channels);
}

void SoundQueue::take(audio::Sample* output, int64_t frames)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Sound for what has been played already comes too late to be heard.
    const auto late = std::clamp<int64_t>(m_outputFrame - m_firstFrame, 0, int64_t(m_samples.size()) / Channels);
    m_samples.erase(m_samples.begin(), m_samples.begin() + late * Channels);
    m_firstFrame += late;
    const int64_t silent = m_samples.empty() ? frames : std::clamp<int64_t>(m_firstFrame - m_outputFrame, 0, frames);
    std::fill(output, output + silent * Channels, audio::Sample(0));
    const int64_t heard = std::min(frames - silent, int64_t(m_samples.size()) / Channels);
    std::copy_n(m_samples.begin(), heard * Channels, output + silent * Channels);
    m_samples.erase(m_samples.begin(), m_samples.begin() + heard * Channels);
    m_firstFrame += heard;
    std::fill(output + (silent + heard) * Channels, output + frames * Channels, audio::Sample(0));
    m_outputFrame += frames;
}

int64_t SoundQueue::queuedUntilFrame() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // m_firstFrame may be out of date once the queue has run dry.
    return m_samples.empty() ? m_outputFrame : m_firstFrame + int64_t(m_samples.size()) / Channels;
}
