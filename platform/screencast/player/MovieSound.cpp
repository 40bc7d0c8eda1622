#include "player/MovieSound.h"

#include "Log.h"
#include "audio/AudioFormat.h"
#include "player/SoundOutputFormat.h"
#include "player/SoundQueue.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>

#include <algorithm>

namespace {

using screencast::audio::BytesPerFrame;
using screencast::audio::SampleRate;

// What the sound output holds ahead of what is heard: short, so that pause and
// seek are heard at once, long enough not to run dry on a busy machine.
constexpr int OutputBufferMs = 200;

} // namespace

// Hands the queue to the sound output as it asks: never short, so the output never idles.
class screencast::player::MovieSound::QueueDevice final : public QIODevice {
public:
    explicit QueueDevice(SoundQueue& queue)
        : m_queue(queue)
    {
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 frames = maxSize / BytesPerFrame;
        m_queue.take(reinterpret_cast<audio::Sample*>(data), frames);
        return frames * BytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    SoundQueue& m_queue;
};

screencast::player::MovieSound::MovieSound(SoundQueue& queue)
    : m_device(std::make_unique<QueueDevice>(queue))
{
    m_device->open(QIODevice::ReadOnly);
}

screencast::player::MovieSound::~MovieSound()
{
    stop();
}

bool screencast::player::MovieSound::start(double positionS)
{
    if (!m_output) {
        m_output = std::make_unique<QAudioOutput>(QAudioDeviceInfo::defaultOutputDevice(), SoundOutputFormat());
        m_output->setBufferSize(int(qint64(OutputBufferMs) * SampleRate / 1000 * BytesPerFrame));
    }
    m_output->stop();
    m_startS = positionS;
    m_output->start(m_device.get());
    if (m_output->error() == QAudio::NoError)
        return true;
    Log("Screencast", 2, "the player cannot reach the sound output (error %d)", int(m_output->error()));
    m_output->stop();
    return false;
}

void screencast::player::MovieSound::stop()
{
    if (m_output)
        m_output->stop();
}

std::optional<double> screencast::player::MovieSound::heardS() const
{
    if (!m_output || m_output->state() == QAudio::StoppedState || m_output->processedUSecs() <= 0)
        return std::nullopt;
    // What the output has been handed, less what it still holds.
    const qint64 heldBytes = std::max(m_output->bufferSize() - m_output->bytesFree(), 0);
    const double heardS = m_output->processedUSecs() / 1e6 - double(heldBytes) / BytesPerFrame / SampleRate;
    if (heardS <= 0.0)
        return std::nullopt;
    return m_startS + heardS;
}
