#pragma once

#include <QtGlobal>

// When an HTTP transfer (a feedback upload, a download) is given up, shared by the feedback sender
// and the program's download helper.
namespace TransferLimits {

// Under 1 KiB a second for 20 seconds, a transfer has stalled, whether the server is silent or drips.
constexpr long lowSpeedBytesPerSecond = 1024;
constexpr long lowSpeedSeconds = 20;

// How long a transfer of this many bytes may take: 30 seconds to start, then no less than 4 KiB a
// second on average. That still suits a slow line, while a server that keeps a transfer alive by
// bursts cannot hold it for ever.
constexpr qint64 timeLimitMs(qint64 bytes)
{
    constexpr qint64 startAllowanceMs = 30 * 1000;
    constexpr qint64 leastAverageBytesPerSecond = 4 * 1024;
    return startAllowanceMs + bytes * 1000 / leastAverageBytesPerSecond;
}

} // namespace TransferLimits
