/*
 * Keeps a playback stream fed from its own thread, so that a beep's start can be worked out from
 * what is still queued. beep() leaves a request under m_mutex and sleeps; play() picks it up
 * between two pieces, notes the start time and wakes it. The blocking write paces the loop, and
 * the destructor joins the thread before freeing the stream it writes to.
 */
#include "ScheduledBeep.h"

#include <pulse/simple.h>

extern "C" {
#include <libavutil/time.h>
}

#include <cmath>
#include <vector>

namespace {

constexpr int Rate = 48000;
// Silence goes out in pieces this long; the buffer holds a few of them.
constexpr int PieceFrames = Rate / 200;
// A frame is two 16-bit channels, 4 bytes, so four pieces of 240 frames make 3840 bytes, or 20 ms.
constexpr uint32_t BufferBytes = PieceFrames * 4 * 4;

} // namespace

ScheduledBeep::ScheduledBeep(const QString& sink)
{
    const pa_sample_spec spec { PA_SAMPLE_S16LE, Rate, 2 };
    pa_buffer_attr buffer {};
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = BufferBytes;
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    m_stream = pa_simple_new(
        nullptr, "beep", PA_STREAM_PLAYBACK, sink.toUtf8().constData(), "beep", &spec, nullptr, &buffer, nullptr);
    if (m_stream)
        m_player = std::thread(&ScheduledBeep::play, this);
}

ScheduledBeep::~ScheduledBeep()
{
    if (!m_stream)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_player.join();
    pa_simple_free(m_stream);
}

// Zero in m_beepAtUs marks an unanswered request, so it is cleared before the wait. The frequency
// must not be zero, as play() reads that as no request.
int64_t ScheduledBeep::beep(int frequencyHz, int durationMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_beepAtUs = 0;
    m_frequencyHz = frequencyHz;
    m_durationMs = durationMs;
    m_changed.wait(lock, [this] { return m_beepAtUs != 0; });
    return m_beepAtUs;
}

void ScheduledBeep::play()
{
    const std::vector<int16_t> silence(PieceFrames * 2, 0);
    for (;;) {
        std::vector<int16_t> sound;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            if (m_frequencyHz) {
                const int frames = Rate * m_durationMs / 1000;
                for (int i = 0; i < frames; ++i) {
                    const auto value = int16_t(16000 * std::sin(2.0 * M_PI * m_frequencyHz * i / Rate));
                    sound.insert(sound.end(), { value, value });
                }
                // Everything written before plays first.
                const pa_usec_t queuedUs = pa_simple_get_latency(m_stream, nullptr);
                // Taken once the samples are made, just before the write, so the time spent making
                // them does not count. With 18000 µs queued, the beep starts 18 ms from now.
                m_beepAtUs = av_gettime_relative() + int64_t(queuedUs);
                m_frequencyHz = 0;
                m_changed.notify_all();
            }
        }
        const std::vector<int16_t>& piece = sound.empty() ? silence : sound;
        if (pa_simple_write(m_stream, piece.data(), piece.size() * sizeof(int16_t), nullptr) < 0)
            return;
    }
}
