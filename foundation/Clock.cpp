#include "Clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <map>
#include <utility>

namespace {

std::optional<QDateTime> fixedNow;

// The delays set while the time is virtual, keyed by their due time and the order they were set in.
struct VirtualTime {
    struct Due {
        QPointer<const QObject> context;
        std::function<void()> call;
    };
    bool on = false;
    qint64 nowMs = 0;
    quint64 setCount = 0;
    std::map<std::pair<qint64, quint64>, Due> waiting;
};
VirtualTime virtualTime;

// What an event loop does while time passes: the waiting events, and the objects left for deletion.
void runEventLoopOnce()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

QDateTime Clock::now()
{
    return fixedNow ? *fixedNow : QDateTime::currentDateTime();
}

void Clock::singleShot(int ms, const QObject* context, std::function<void()> call)
{
    if (!virtualTime.on) {
        QTimer::singleShot(ms, context, std::move(call));
        return;
    }
    virtualTime.waiting.emplace(std::make_pair(virtualTime.nowMs + qMax(ms, 0), virtualTime.setCount++),
        VirtualTime::Due { context, std::move(call) });
}

void Clock::setFixedNow(std::optional<QDateTime> at)
{
    fixedNow = std::move(at);
}

void Clock::setVirtualTime(bool on)
{
    virtualTime = VirtualTime();
    virtualTime.on = on;
}

bool Clock::onVirtualTime()
{
    return virtualTime.on;
}

void Clock::advance(int ms)
{
    Q_ASSERT(virtualTime.on);
    const qint64 untilMs = virtualTime.nowMs + ms;
    // A call may set further delays, or turn the virtual time off: look again after each.
    while (virtualTime.on && !virtualTime.waiting.empty() && virtualTime.waiting.begin()->first.first <= untilMs) {
        auto first = virtualTime.waiting.begin();
        virtualTime.nowMs = first->first.first;
        const VirtualTime::Due due = std::move(first->second);
        virtualTime.waiting.erase(first);
        if (due.context)
            due.call();
        runEventLoopOnce();
    }
    if (virtualTime.on)
        virtualTime.nowMs = untilMs;
    runEventLoopOnce();
}
