/*
 * Decides for each picture packet whether a clip copies, decodes or skips it, working on times and
 * key flags alone. It finds the first and last picture shown in the range, goes back to the key
 * picture the first one depends on, then forward to where copying can start.
 */
#include "player/ClipCutPlan.h"

#include <algorithm>

std::optional<screencast::player::ClipCutPlan> screencast::player::PlanCut(
    const std::vector<ClipPacketTime>& packets, int64_t beginTs, int64_t endTs)
{
    const auto count = int(packets.size());
    // A picture lasts until the next one; the last one read, as long as its packet says.
    const auto shownUntil = [&](int i) {
        return i + 1 < count ? packets[size_t(i) + 1].pts
                             : packets[size_t(i)].pts + std::max<int64_t>(packets[size_t(i)].duration, 1);
    };
    // A picture that ends exactly at beginTs or starts at endTs is not shown.
    const auto shown = [&](int i) { return shownUntil(i) > beginTs && packets[size_t(i)].pts < endTs; };

    int first = 0;
    while (first < count && !shown(first))
        ++first;
    if (first == count)
        return std::nullopt;
    int last = first;
    while (last + 1 < count && shown(last + 1))
        ++last;
    int groupStart = first;
    while (groupStart >= 0 && !packets[size_t(groupStart)].key)
        --groupStart;
    if (groupStart < 0)
        return std::nullopt;
    ClipCutPlan plan;
    plan.encodedUntil = beginTs;
    int copyFrom = first;
    // With pictures at 0, 10, 20, 30, 40, 50, keys at 0 and 30, and a clip from 15 to 45, first is
    // 10 and copying starts at 30: 0 to 20 are decoded, 30 and 40 are copied to 15 and 25, and 50
    // is skipped.
    if (groupStart != first) {
        copyFrom = first + 1;
        while (copyFrom <= last && !packets[size_t(copyFrom)].key)
            ++copyFrom;
        // Without a further key picture in the range nothing is copied, and the whole clip is
        // encoded anew.
        plan.encodedUntil = copyFrom <= last ? packets[size_t(copyFrom)].pts : endTs;
    }
    plan.packets.resize(packets.size());
    for (int i = 0; i < count; ++i) {
        ClipCutPlan::Packet& step = plan.packets[size_t(i)];
        step.pts = packets[size_t(i)].pts;
        if (i >= copyFrom && i <= last) {
            // The first picture is stretched back to the begin: it is the one on screen there.
            const int64_t start = i == first ? beginTs : step.pts;
            step.step = ClipStep::Copy;
            step.clipPts = start - beginTs;
            step.clipDuration = std::min(shownUntil(i), endTs) - start;
        } else if (i >= groupStart && i < copyFrom && i <= last) {
            step.step = ClipStep::Decode;
        }
    }
    return plan;
}
