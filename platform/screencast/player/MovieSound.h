#pragma once

#include <memory>
#include <optional>

class QAudioOutput;

namespace screencast::player {

class SoundQueue;

// A movie's sound played from a SoundQueue through the sound server.
class MovieSound {
public:
    explicit MovieSound(SoundQueue& queue);
    ~MovieSound();

    // Plays the queue, whose output place is positionS. False when there is no sound output.
    bool start(double positionS);
    void stop();
    // What has been heard, in seconds of the movie; none before the first sound is heard.
    std::optional<double> heardS() const;

private:
    class QueueDevice;
    std::unique_ptr<QueueDevice> m_device;
    std::unique_ptr<QAudioOutput> m_output;
    double m_startS = 0.0;
};

} // namespace screencast::player
