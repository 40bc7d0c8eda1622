#include "SettingsLimits.h"

#include "SettingsKeys.h"

#include <algorithm>
#include <iterator>

namespace SettingsLimits {
namespace {
// The frame rates offered run from 3 (GIF) to 60; the qualities up to lossless (6), an unknown
// quality reading as the default; the system-sound delay from -500 to 0 ms.
const Range kRanges[] = {
    { SettingsKeys::kVideoFrameRate, 3, 60, true, false },
    { SettingsKeys::kVideoQuality, 0, 6, false, true },
    { SettingsKeys::kAudioQuality, 0, 6, false, true },
    { SettingsKeys::kSpeakerDelay, -500, 0, false, false },
};
} // namespace

const Range* rangeOf(const QString& key)
{
    const auto found = std::find_if(
        std::begin(kRanges), std::end(kRanges), [&key](const Range& range) { return key == QLatin1String(range.key); });
    return found == std::end(kRanges) ? nullptr : found;
}

QVariant bounded(const Range& range, const QVariant& stored, const QVariant& defaultValue)
{
    bool isNumber = false;
    const qlonglong number = stored.toLongLong(&isNumber);
    const bool outside = number < range.min || number > range.max;
    if (!isNumber || (range.zeroIsUnset && number == 0) || (range.outsideIsDefault && outside))
        return defaultValue;
    return int(std::clamp<qlonglong>(number, range.min, range.max));
}

} // namespace SettingsLimits
