#pragma once

#include "audio/AudioFormat.h"
#include "audio/CaptureTimes.h"
#include "core/PulseConnection.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace screencast::audio {

// Records one source of the sound server and hands its sound on with the
// monotonic time at which each chunk's first frame was captured. Runs on its own
// connection, so a source that fails takes nothing else with it.
class PulseCapture {
public:
    enum class Loss { Source, Server };
    // Both run on the capture's thread holding the server's lock: they only hand
    // over, never wait for the capture or call into the program.
    using SoundHandler = std::function<void(double firstSampleUs, const Sample* samples, int frames)>;
    using LossHandler = std::function<void(Loss)>;

    // Null, with the reason logged, when the source cannot be recorded.
    static std::unique_ptr<PulseCapture> open(const QString& source, SoundHandler onSound, LossHandler onLoss);
    ~PulseCapture();

    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    const QString& source() const { return m_source; }
    // The monotonic instant up to which sound has been handed on.
    double deliveredUntilUs() const { return m_deliveredUntilUs.load(); }
    bool isLost() const { return m_lost.load(); }

private:
    struct StreamDeleter {
        void operator()(pa_stream* stream) const { pa_stream_unref(stream); }
    };

    PulseCapture(QString source, SoundHandler onSound, LossHandler onLoss);
    bool connectStream();
    void readAvailable();
    void deliver(const Sample* samples, int frames, int64_t arrivedUs);
    static void onStreamState(pa_stream* stream, void* self);
    static void onReadable(pa_stream* stream, size_t bytes, void* self);

    QString m_source;
    SoundHandler m_onSound;
    LossHandler m_onLoss;
    std::unique_ptr<PulseConnection> m_connection;
    std::unique_ptr<pa_stream, StreamDeleter> m_stream;
    bool m_ready = false; // a stream that fails before is refused by open(), not lost
    bool m_closing = false;
    CaptureTimes m_times;
    std::atomic<double> m_deliveredUntilUs { 0.0 };
    std::atomic<bool> m_lost { false };
};

} // namespace screencast::audio
