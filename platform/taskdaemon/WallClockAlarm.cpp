#include "WallClockAlarm.h"

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>

WallClockAlarm::WallClockAlarm()
    : m_timer(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (!m_timer.isValid())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_timer.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &WallClockAlarm::onReadable);
}

bool WallClockAlarm::setFor(const QDateTime& at)
{
    if (!m_timer.isValid()) {
        errno = EBADF;
        return false;
    }
    itimerspec spec {};
    if (at.isValid()) {
        const qint64 ms = at.toMSecsSinceEpoch();
        spec.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        spec.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    }
    // An absolute time on the real-time clock follows the wall clock through sleep and clock changes;
    // cancel-on-set reports a change, after which the next start must be found anew.
    return ::timerfd_settime(m_timer.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void WallClockAlarm::onReadable()
{
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(m_timer.get(), &expirations, sizeof expirations);
    if (n == static_cast<ssize_t>(sizeof expirations))
        emit rang(false);
    else if (n < 0 && errno == ECANCELED)
        emit rang(true);
}
