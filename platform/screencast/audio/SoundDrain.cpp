/*
 * Drives a writer from a thread that wakes every interval, works out how far each source can be
 * taken, runs the pass and then reports losses. The sources must be set before start(), since the
 * thread reads them without the mutex, which guards only m_stopping.
 */
#include "audio/SoundDrain.h"

#include "audio/AudioFormat.h"

#include <algorithm>
#include <utility>

using screencast::audio::SoundDrain;

SoundDrain::SoundDrain(std::chrono::milliseconds interval, Pass pass)
    : m_interval(interval)
    , m_pass(std::move(pass))
{
}

SoundDrain::~SoundDrain()
{
    endThread();
}

void SoundDrain::setSources(std::vector<SourceTrack*> sources)
{
    m_sources = std::move(sources);
    m_endFrames.assign(m_sources.size(), 0);
}

void SoundDrain::start(const RecordingClock& clock)
{
    m_clock = &clock;
    m_thread = std::thread(&SoundDrain::run, this);
}

void SoundDrain::run()
{
    // The pass runs unlocked: it may call the program, which may call back into
    // the engine. stop() waits for one under way by joining the thread.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_wake.wait_for(lock, m_interval, [this] { return m_stopping; }))
                return;
        }
        const int64_t nowUs = RecordingClock::NowUs();
        const int64_t nowFrames = FramesFromUs(m_clock->recordedUs(nowUs));
        const int64_t staleFrames = FramesFromUs(m_clock->recordedUs(nowUs - LateSoundUs));
        // With the clock at 10 s and a source stalled at 4 s, the source is taken up to 9 s.
        for (size_t source = 0; source < m_sources.size(); ++source)
            m_endFrames[source] = std::min(nowFrames, m_sources[source]->readyFrames(staleFrames));
        m_pass(m_endFrames);
        for (SourceTrack* source : m_sources)
            source->reportLoss();
    }
}

void SoundDrain::stop(int64_t stopUs)
{
    if (running()) {
        // The deadline is one fixed instant, so two stalled sources wait no longer than one.
        for (SourceTrack* source : m_sources)
            source->waitForSound(stopUs, stopUs + FinalSoundWaitUs);
    }
    for (SourceTrack* source : m_sources)
        source->close();
    endThread();
    // Catches a loss noted after the thread's last pass.
    for (SourceTrack* source : m_sources)
        source->reportLoss();
}

void SoundDrain::endThread()
{
    if (!m_thread.joinable())
        return;
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check and its sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}
