/*
 * Computes where a recording region and its control bar go, from plain sizes and rectangles and
 * with no state kept between calls. Stored regions are repaired through the default size and
 * centredInDisplay, while a change of display goes through centredOnDisplayCentre. Ratio locking
 * passes both edges through within, so the limits win over the ratio when both cannot hold.
 */
#include "RegionRules.h"

#include <QtGlobal>

namespace {
const QSize kDefaultRegion(1280, 720);
const QSize kDefaultDenseRegion(2560, 1440);
// The control bar keeps this distance from the region and the display's top.
const int kBarGap = 5;

int within(int edge, int displayEdge)
{
    // On a display edge shorter than the minimum the lower bound drops to that edge, so the bounds
    // never cross.
    return qBound(qMin(RegionRules::kMinimumEdge, displayEdge), edge, displayEdge);
}
} // namespace

namespace RegionRules {

QRect centredInDisplay(const QSize& display, const QSize& size)
{
    // The rule puts a region as wide as an even display one pixel past its far edge: pull it back.
    const int left = qMin(display.width() / 2 - (size.width() - 1) / 2, display.width() - size.width());
    const int top = qMin(display.height() / 2 - (size.height() - 1) / 2, display.height() - size.height());
    // A size larger than the display would start at a negative position; it starts at 0 and
    // overhangs the far edge instead.
    return QRect(QPoint(qMax(0, left), qMax(0, top)), size);
}

QRect centredOnDisplayCentre(const QSize& display, const QSize& size)
{
    // Halving W - 1 matches inclusive edges: 1280 on 1920 gives 959 - 639 = 320, where
    // centredInDisplay gives 321.
    const int left = (display.width() - 1) / 2 - (size.width() - 1) / 2;
    const int top = (display.height() - 1) / 2 - (size.height() - 1) / 2;
    return QRect(QPoint(left, top), size);
}

QSize defaultRegionSize(const QSize& display, qreal devicePixelRatio)
{
    const QSize wanted = devicePixelRatio > 1.0 ? kDefaultDenseRegion : kDefaultRegion;
    return wanted.boundedTo(display);
}

QRect restoredRegion(const QRect& stored, const QSize& display, qreal devicePixelRatio)
{
    const QSize fallback = defaultRegionSize(display, devicePixelRatio);
    QRect region = stored.isNull() ? centredInDisplay(display, fallback) : stored;
    // A bad width recentres the top as well: 1000 x 500 at (1000, 100) on 1920 x 1080 ends at
    // 2000, so it becomes 1280 x 500 at (321, 291). A height that is too large survives this step
    // and is caught by the next check.
    if (region.left() < 0 || region.width() < kMinimumEdge || region.right() + 1 > display.width())
        region = centredInDisplay(display, QSize(fallback.width(), region.height()));
    if (region.top() < 0 || region.height() < kMinimumEdge || region.bottom() + 1 > display.height())
        region = centredInDisplay(display, QSize(region.width(), fallback.height()));
    return region;
}

QSize lockedSize(const QSize& requested, double ratio, bool widthLeads, const QSize& display)
{
    if (ratio <= 0.0)
        return requested;
    if (widthLeads) {
        int width = within(requested.width(), display.width());
        const int following = int(width / ratio);
        const int height = within(following, display.height());
        // At ratio 1 on 1920 x 1080, a width of 1500 asks for height 1500, which is cut to 1080,
        // so the width becomes 1080 too.
        if (height != following)
            width = within(int(ratio * height), display.width());
        return QSize(width, height);
    }
    int height = within(requested.height(), display.height());
    const int following = int(ratio * height);
    const int width = within(following, display.width());
    if (width != following)
        height = within(int(width / ratio), display.height());
    return QSize(width, height);
}

QRect regionForDisplay(const QRect& region, const QSize& display, bool* fits)
{
    const bool regionFits = region.width() <= display.width() && region.height() <= display.height();
    if (fits)
        *fits = regionFits;
    return regionFits ? centredOnDisplayCentre(display, region.size()) : QRect(QPoint(0, 0), display);
}

QPoint controlBarPosition(const QRect& region, const QRect& display, const QSize& bar, bool followsMouse)
{
    if (followsMouse)
        return QPoint(display.right() - bar.width(), display.top() + kBarGap);
    // This top just inside the region stands only if both tests below fail, as with a region as
    // tall as the display.
    int top = region.top() + kBarGap;
    if (region.bottom() + kBarGap + bar.height() < display.bottom())
        top = region.bottom() + kBarGap;
    else if (region.top() - kBarGap - bar.height() >= display.top())
        top = region.top() - kBarGap - bar.height();
    return QPoint(qMax(region.right() - bar.width(), display.left()), top);
}

} // namespace RegionRules
