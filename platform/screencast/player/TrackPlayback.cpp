/*
 * Plays several tracks as one mix through a pulling QAudioOutput: the output asks MixDevice for
 * bytes, which reads the next frames from the shared TrackMix. The time shown is not counted here
 * but worked out from the frame where the output last started plus what it has played since. A
 * seek therefore stops the output, stores a new start frame and starts again, while a pause only
 * suspends it. A timer reports the position while playing and also ends playback once the tracks
 * have run out.
 */
#include "player/TrackPlayback.h"

#include "Log.h"
#include "player/SoundOutputFormat.h"
#include "player/WaveformSurface.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>

#include <algorithm>
#include <cmath>

namespace {

using screencast::audio::BytesPerFrame;
using screencast::audio::SampleRate;

// As often as the video player reports its position.
constexpr int PositionIntervalMs = 50;
// What the sound output holds ahead of what is heard: short, so that pause and
// seek are heard at once and the time shown is near what is heard.
constexpr int OutputBufferMs = 100;

} // namespace

// Hands the mixed tracks to the sound output as it asks for them.
class screencast::player::TrackPlayback::MixDevice final : public QIODevice {
public:
    explicit MixDevice(TrackMix& mix)
        : m_mix(mix)
    {
    }

    // The device has no size or position of its own; jumps are made with seekFrame() on the mix,
    // not on the device.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // The division drops a partial frame, so the output always gets whole frames and the
        // channels stay in step.
        const qint64 frames = m_mix.read(reinterpret_cast<audio::Sample*>(data), maxSize / BytesPerFrame);
        return frames * BytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Not owned. The mix is declared before the device and the output, so it is destroyed after
    // both.
    TrackMix& m_mix;
};

screencast::player::TrackPlayback::TrackPlayback(const QStringList& tracks, QWidget* view)
    : Playback(view)
    , m_mix(tracks)
    , m_device(std::make_unique<MixDevice>(m_mix))
    , m_surface(new WaveformSurface(tracks, view))
{
    m_positionTimer.setInterval(PositionIntervalMs);
    connect(&m_positionTimer, &QTimer::timeout, this, &TrackPlayback::onTick);
    m_device->open(QIODevice::ReadOnly);
    // Runs from the event loop, after the constructor has returned, so the owner can connect to
    // loaded() and failed() before either is emitted.
    QTimer::singleShot(0, this, &TrackPlayback::load);
}

screencast::player::TrackPlayback::~TrackPlayback()
{
    if (m_output)
        m_output->stop();
}

QWidget* screencast::player::TrackPlayback::surface()
{
    return m_surface;
}

void screencast::player::TrackPlayback::load()
{
    if (m_mix.isEmpty() || m_mix.frameCount() == 0) {
        Log("Screencast", 2, "the audio player has no sound to play");
        emit failed(tr("The recording holds no sound."));
        return;
    }
    emit loaded();
}

double screencast::player::TrackPlayback::startedAtS() const
{
    return double(m_startFrame) / SampleRate;
}

double screencast::player::TrackPlayback::positionS() const
{
    // While stopped, the start frame is the position, which is why seek() and the end of playback
    // store theirs there.
    if (!m_output || m_output->state() == QAudio::StoppedState)
        return startedAtS();
    // What the output has been handed, less what it still holds: what has been heard.
    const qint64 heldBytes = std::max(m_output->bufferSize() - m_output->bytesFree(), 0);
    // Started at 2 s with 0.5 s processed and 0.1 s still held, the position is 2.4 s. Just after
    // a start the difference can fall below zero, which the clamp hides.
    const double heardS = m_output->processedUSecs() / 1e6 - double(heldBytes) / BytesPerFrame / SampleRate;
    return std::clamp(startedAtS() + heardS, startedAtS(), durationS());
}

void screencast::player::TrackPlayback::play()
{
    if (m_playing)
        return;
    // A suspended output still holds its sound and its place in the mix, so it goes on without a
    // seek.
    if (m_output && m_output->state() == QAudio::SuspendedState) {
        m_output->resume();
        setPlaying(true);
        return;
    }
    if (m_startFrame >= m_mix.frameCount())
        m_startFrame = 0;
    // The mix must stand at the start frame before start(), since the output begins to pull from
    // it there.
    m_mix.seekFrame(m_startFrame);
    if (!m_output) {
        m_output = std::make_unique<QAudioOutput>(QAudioDeviceInfo::defaultOutputDevice(), SoundOutputFormat());
        m_output->setBufferSize(int(qint64(OutputBufferMs) * SampleRate / 1000 * BytesPerFrame));
        connect(m_output.get(), &QAudioOutput::stateChanged, this, &TrackPlayback::onOutputState);
    }
    m_draining = false;
    m_output->start(m_device.get());
    // On failure m_playing stays false and no timer runs; the output object is kept, and the next
    // play() tries it again.
    if (m_output->error() != QAudio::NoError) {
        Log("Screencast", 2, "the audio player cannot reach the sound output (error %d)", int(m_output->error()));
        m_output->stop();
        return;
    }
    setPlaying(true);
}

void screencast::player::TrackPlayback::pause()
{
    if (m_output && m_output->state() == QAudio::ActiveState)
        m_output->suspend();
    setPlaying(false);
}

void screencast::player::TrackPlayback::seek(double seconds)
{
    // Read first, because setPlaying(false) below clears it.
    const bool wasPlaying = m_playing;
    if (m_output)
        m_output->stop();
    setPlaying(false);
    m_startFrame = std::clamp<qint64>(std::llround(seconds * SampleRate), 0, m_mix.frameCount());
    emit positionChanged(startedAtS());
    if (wasPlaying)
        play();
}

void screencast::player::TrackPlayback::onOutputState(QAudio::State state)
{
    // Idle: the tracks ran out; what the output holds still plays (onTick ends it).
    if (state == QAudio::IdleState && m_playing)
        m_draining = true;
}

void screencast::player::TrackPlayback::onTick()
{
    const double positionS = this->positionS();
    // Ends up to one interval early: a recording of 10 s is over at the first tick from 9.95 s on.
    if (m_draining && positionS >= durationS() - PositionIntervalMs / 1000.0) {
        m_output->stop();
        m_draining = false;
        // Keeps the position at the end while stopped, and makes the next play() begin from frame
        // 0.
        m_startFrame = m_mix.frameCount();
        setPlaying(false);
        emit positionChanged(durationS());
        return;
    }
    emit positionChanged(positionS);
}

void screencast::player::TrackPlayback::setPlaying(bool playing)
{
    if (playing)
        m_positionTimer.start();
    else
        m_positionTimer.stop();
    if (m_playing == playing)
        return;
    // Set before the signal, so that a slot asking isPlaying() gets the new state.
    m_playing = playing;
    emit playingChanged(playing);
}
