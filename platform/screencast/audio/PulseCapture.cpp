#include "audio/PulseCapture.h"

#include "Log.h"
#include "output/RecordingClock.h"

#include <vector>

using screencast::audio::PulseCapture;

namespace {

// Sound arrives in pieces of this length: short enough to keep the recording's
// end and the size figure current, long enough to cost nothing.
constexpr pa_usec_t FragmentUs = 20000;
// A chunk placed this far after the end of the one before follows lost sound,
// which the log tells; following the device's clock moves chunks by far less.
constexpr double LoggedLossUs = 10000.0;

} // namespace

PulseCapture::PulseCapture(QString source, SoundHandler onSound, LossHandler onLoss)
    : m_source(std::move(source))
    , m_onSound(std::move(onSound))
    , m_onLoss(std::move(onLoss))
{
}

std::unique_ptr<PulseCapture> PulseCapture::open(const QString& source, SoundHandler onSound, LossHandler onLoss)
{
    std::unique_ptr<PulseCapture> capture(new PulseCapture(source, std::move(onSound), std::move(onLoss)));
    capture->m_connection = PulseConnection::open("Vudorave recording");
    if (!capture->m_connection || !capture->connectStream())
        return nullptr;
    return capture;
}

bool PulseCapture::connectStream()
{
    PulseConnection::Lock lock(m_connection->mainloop());
    const pa_sample_spec spec { PA_SAMPLE_S16LE, uint32_t(SampleRate), uint8_t(Channels) };
    m_stream.reset(pa_stream_new(m_connection->context(), "recording", &spec, nullptr));
    if (!m_stream)
        return false;
    pa_stream_set_state_callback(m_stream.get(), &PulseCapture::onStreamState, this);
    pa_stream_set_read_callback(m_stream.get(), &PulseCapture::onReadable, this);
    pa_buffer_attr buffer {};
    buffer.maxlength = uint32_t(-1);
    buffer.fragsize = uint32_t(pa_usec_to_bytes(FragmentUs, &spec));
    // Not moved to another device when the source goes: a recording must say it lost its source.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    const QByteArray source = m_source.toUtf8();
    if (pa_stream_connect_record(m_stream.get(), source.constData(), &buffer, flags) < 0) {
        Log("Screencast", 2, "cannot record %s: %s", source.constData(),
            pa_strerror(pa_context_errno(m_connection->context())));
        return false;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream.get());
        if (state == PA_STREAM_READY) {
            m_ready = true;
            Log("Screencast", 1, "recording sound from %s", source.constData());
            return true;
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            Log("Screencast", 2, "cannot record %s: %s", source.constData(),
                pa_strerror(pa_context_errno(m_connection->context())));
            return false;
        }
        pa_threaded_mainloop_wait(m_connection->mainloop());
    }
}

PulseCapture::~PulseCapture()
{
    if (!m_connection || !m_stream)
        return;
    PulseConnection::Lock lock(m_connection->mainloop());
    m_closing = true;
    pa_stream_set_read_callback(m_stream.get(), nullptr, nullptr);
    pa_stream_set_state_callback(m_stream.get(), nullptr, nullptr);
    pa_stream_disconnect(m_stream.get());
    // Freed while the loop cannot touch it; the loop itself ends with the connection.
    m_stream.reset();
}

void PulseCapture::onStreamState(pa_stream* stream, void* self)
{
    auto* capture = static_cast<PulseCapture*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    pa_threaded_mainloop_signal(capture->m_connection->mainloop(), 0);
    if (PA_STREAM_IS_GOOD(state) || !capture->m_ready || capture->m_closing || capture->m_lost.exchange(true))
        return;
    const bool serverGone = pa_context_get_state(capture->m_connection->context()) != PA_CONTEXT_READY;
    Log("Screencast", 2, "lost %s: %s", qUtf8Printable(capture->m_source),
        serverGone ? "the sound server went away" : "the source went away");
    capture->m_onLoss(serverGone ? Loss::Server : Loss::Source);
}

void PulseCapture::onReadable(pa_stream*, size_t, void* self)
{
    static_cast<PulseCapture*>(self)->readAvailable();
}

void PulseCapture::readAvailable()
{
    while (pa_stream_readable_size(m_stream.get()) > 0) {
        const int64_t arrivedUs = RecordingClock::NowUs();
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(m_stream.get(), &data, &bytes) < 0 || bytes == 0)
            return;
        const int frames = int(bytes / BytesPerFrame);
        if (data) {
            deliver(static_cast<const Sample*>(data), frames, arrivedUs);
        } else {
            // A hole in the stream: the server lost that stretch; it is silence in the track.
            const std::vector<Sample> silence(size_t(frames) * Channels, 0);
            deliver(silence.data(), frames, arrivedUs);
        }
        pa_stream_drop(m_stream.get());
    }
}

void PulseCapture::deliver(const Sample* samples, int frames, int64_t arrivedUs)
{
    const double previousEndUs = m_times.endUs();
    const double firstUs = m_times.place(frames, arrivedUs);
    if (previousEndUs > 0.0 && firstUs - previousEndUs > LoggedLossUs)
        Log("Screencast", 2, "%s: %.0f ms of sound were lost", qUtf8Printable(m_source),
            (firstUs - previousEndUs) / 1000.0);
    m_onSound(firstUs, samples, frames);
    m_deliveredUntilUs.store(m_times.endUs());
}
