/*
 * Works out a position on demand, as a base in seconds plus the steady time since that base was
 * set. One mutex covers base, time and running flag, so a reader on another thread never mixes old
 * and new.
 */
#include "player/MovieClock.h"

using screencast::player::MovieClock;

void MovieClock::start(double positionS)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_fromS = positionS;
    m_since = Steady::now();
    m_running = true;
}

double MovieClock::stop()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A second stop adds nothing: m_fromS already holds the position.
    if (m_running)
        m_fromS += std::chrono::duration<double>(Steady::now() - m_since).count();
    m_running = false;
    return m_fromS;
}

void MovieClock::setTo(double positionS)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_fromS = positionS;
    m_since = Steady::now();
}

double MovieClock::positionS() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running)
        return m_fromS;
    return m_fromS + std::chrono::duration<double>(Steady::now() - m_since).count();
}
