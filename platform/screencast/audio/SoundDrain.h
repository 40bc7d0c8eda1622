#pragma once

#include "audio/SourceTrack.h"
#include "output/RecordingClock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace screencast::audio {

// Sound reaches its track a little after it was captured, and a source that
// stalls (a device waking up, a lost stream) delivers nothing for a while. The
// writers stay LateSoundUs behind the clock, so that late chunks still land in
// place, and write what a source has not delivered by then as silence; on stop
// they wait up to FinalSoundWaitUs, all sources together and on the program's
// thread, for the sound of the last moments.
constexpr int64_t LateSoundUs = 1000000;
constexpr int64_t FinalSoundWaitUs = 1000000;

// The periodic pass of a sound writer: a thread that every interval works out
// how far each source's track can be taken and hands that to the writer; stop()
// lets the last sound come in, ends the captures and the thread, after which
// the writer takes the rest itself.
class SoundDrain {
public:
    // Runs on the drain's thread with, for each source in the order given, the
    // frame up to which it can be taken now: never past the clock, and at least
    // all the sound older than LateSoundUs.
    using Pass = std::function<void(const std::vector<int64_t>& endFrames)>;

    SoundDrain(std::chrono::milliseconds interval, Pass pass);
    // Ends the thread of a drain that was never stopped, without waiting for sound.
    ~SoundDrain();

    SoundDrain(const SoundDrain&) = delete;
    SoundDrain& operator=(const SoundDrain&) = delete;

    // The sources drained, before start; they outlive the drain's thread.
    void setSources(std::vector<SourceTrack*> sources);
    void start(const RecordingClock& clock);
    bool running() const { return m_thread.joinable(); }
    // Waits, when running, for the sound captured before stopUs; closes the
    // sources and ends the thread.
    void stop(int64_t stopUs);

private:
    void run();
    void endThread();

    const std::chrono::milliseconds m_interval;
    const Pass m_pass;
    std::vector<SourceTrack*> m_sources;
    std::vector<int64_t> m_endFrames;
    const RecordingClock* m_clock = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace screencast::audio
