#pragma once

#include <chrono>
#include <mutex>

namespace screencast::player {

// Where a playing movie is, readable from any thread. It runs with the steady
// clock from where it was started; the sound output, while it plays, sets it to
// what has been heard.
class MovieClock {
public:
    void start(double positionS);
    // Stops where it is, and gives that position.
    double stop();
    // Moves a running clock to positionS, from where it runs on.
    void setTo(double positionS);
    double positionS() const;

private:
    using Steady = std::chrono::steady_clock;

    mutable std::mutex m_mutex;
    double m_fromS = 0.0;
    Steady::time_point m_since;
    bool m_running = false;
};

} // namespace screencast::player
