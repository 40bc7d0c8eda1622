#include "RyModalAnswerer.h"

namespace {
RyModalAnswerer::Answerer& currentAnswerer()
{
    static RyModalAnswerer::Answerer answerer;
    return answerer;
}
} // namespace

void RyModalAnswerer::setAnswerer(Answerer answerer)
{
    currentAnswerer() = std::move(answerer);
}

void RyModalAnswerer::clearAnswerer()
{
    currentAnswerer() = nullptr;
}

bool RyModalAnswerer::hasAnswerer()
{
    return static_cast<bool>(currentAnswerer());
}

std::optional<RyModalAnswer> RyModalAnswerer::answer(const RyModalRequest& request)
{
    // A copy, so an answerer may replace or clear itself while it answers.
    const Answerer answerer = currentAnswerer();
    if (!answerer)
        return std::nullopt;
    return answerer(request);
}
