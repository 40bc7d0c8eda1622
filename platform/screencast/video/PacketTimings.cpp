/*
 * Holds packets until the time of a later picture, or the recording's end, fixes their duration.
 * Sent times and packets arrive separately and meet when the front packet is taken.
 */
#include "video/PacketTimings.h"

#include <algorithm>

using screencast::AVPacketPtr;
using screencast::PacketTimings;

namespace {
// Far more than any encoder holds back (x264's look-ahead and frame threads stay under 100).
constexpr size_t keptPictures = 512;
} // namespace

void PacketTimings::pictureSent(int64_t pts)
{
    m_sentPts.push_back(pts);
    if (m_sentPts.size() > keptPictures)
        m_sentPts.pop_front();
}

void PacketTimings::packetEncoded(AVPacketPtr packet)
{
    m_waiting.push_back(std::move(packet));
}

void PacketTimings::end(int64_t endPts)
{
    m_endPts = endPts;
}

AVPacketPtr PacketTimings::takeReady()
{
    if (m_waiting.empty())
        return nullptr;
    AVPacket* head = m_waiting.front().get();
    // Finds the first time past the packet's own: with 0, 3 and 10 sent, packet 3 lasts 7. The
    // search relies on growing times.
    const auto next = std::upper_bound(m_sentPts.begin(), m_sentPts.end(), head->pts);
    if (next != m_sentPts.end())
        head->duration = *next - head->pts;
    else if (m_endPts >= 0)
        head->duration = std::max<int64_t>(1, m_endPts - head->pts);
    else
        return nullptr;
    AVPacketPtr ready = std::move(m_waiting.front());
    m_waiting.pop_front();
    return ready;
}
