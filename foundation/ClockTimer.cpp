#include "ClockTimer.h"

#include "Clock.h"

ClockTimer::ClockTimer(QObject* parent)
    : QObject(parent)
{
    connect(&m_real, &QTimer::timeout, this, &ClockTimer::timeout);
}

void ClockTimer::start(int intervalMs)
{
    stop();
    m_active = true;
    if (Clock::onVirtualTime())
        armVirtual(intervalMs);
    else
        m_real.start(intervalMs);
}

void ClockTimer::stop()
{
    m_active = false;
    ++m_generation;
    m_real.stop();
}

void ClockTimer::armVirtual(int intervalMs)
{
    Clock::singleShot(intervalMs, this, [this, intervalMs, generation = m_generation] {
        if (generation != m_generation)
            return;
        // Set before the timeout, as a QTimer's next step is: a stop from the timeout drops it.
        armVirtual(intervalMs);
        emit timeout();
    });
}
