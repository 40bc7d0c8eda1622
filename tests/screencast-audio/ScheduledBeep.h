#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

struct pa_simple;

// Plays into a sink from a short buffer kept full of silence, so that the instant
// a beep will be heard is known to the millisecond: what is written now plays
// once the buffer's current content has played.
class ScheduledBeep {
public:
    explicit ScheduledBeep(const QString& sink);
    ~ScheduledBeep();

    bool isOpen() const { return m_stream != nullptr; }
    // Queues a beep; the CLOCK_MONOTONIC microsecond at which it starts to play.
    int64_t beep(int frequencyHz, int durationMs);

private:
    void play();

    pa_simple* m_stream = nullptr;
    std::thread m_player;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    int m_frequencyHz = 0;
    int m_durationMs = 0;
    int64_t m_beepAtUs = 0;
};
