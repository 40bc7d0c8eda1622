#pragma once

#include <QDateTime>

#include <optional>

// The program's one reading of the current local time, for file-name stamps and ticks, so that
// tests can fix it. The log keeps its own clock.
namespace Clock {

QDateTime now();

// Tests only: now() returns at from here on; std::nullopt returns to the real clock. UI thread.
void setFixedNow(std::optional<QDateTime> at);

} // namespace Clock
