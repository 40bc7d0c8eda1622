#include "Clock.h"

namespace {
std::optional<QDateTime> fixedNow;
} // namespace

QDateTime Clock::now()
{
    return fixedNow ? *fixedNow : QDateTime::currentDateTime();
}

void Clock::setFixedNow(std::optional<QDateTime> at)
{
    fixedNow = std::move(at);
}
