#pragma once

#include <QRect>
#include <QSize>

// The arithmetic of the recording region on the panel, apart from any widget. Regions are in the
// chosen display's own coordinates with inclusive edges; a display is given by its size.
namespace RegionRules {

// The smallest edge a region may have.
constexpr int kMinimumEdge = 64;

// Places size in the middle of the display: left = W / 2 - (w - 1) / 2, the same for the top,
// never past the display's edges.
QRect centredInDisplay(const QSize& display, const QSize& size);

// Moves a region of that size so that its centre point falls on the display's centre point.
QRect centredOnDisplayCentre(const QSize& display, const QSize& size);

// The region offered when none is stored or the stored one is unusable: 1280 x 720 (the display
// when smaller), or 2560 x 1440 on a high-density screen, never larger than the display.
QSize defaultRegionSize(const QSize& display, qreal devicePixelRatio);

// The stored region made usable on the display: an edge that leaves the display or is shorter
// than the minimum takes the default length, centred; a null stored region gives the default.
QRect restoredRegion(const QRect& stored, const QSize& display, qreal devicePixelRatio);

// With the ratio lock on, the size that keeps width / height at ratio: the edge the user typed
// leads (widthLeads) and the other follows, truncated. Both edges stay within the minimum and the
// display; when the following edge must be limited, the leading one is recomputed from it.
QSize lockedSize(const QSize& requested, double ratio, bool widthLeads, const QSize& display);

// The region after a display change: a region that fits keeps its size around the display's
// centre point (fits true); a larger one becomes the whole display (fits false).
QRect regionForDisplay(const QRect& region, const QSize& display, bool* fits);

// Where the recording control bar of that size goes, in screen coordinates with inclusive edges:
// the display's top right corner when the recorded area moves with the mouse (followsMouse);
// otherwise below the region, above it when there is no room below, just inside its top edge
// when there is none above either, its right edge on the region's but never left of the display.
QPoint controlBarPosition(const QRect& region, const QRect& display, const QSize& bar, bool followsMouse);

} // namespace RegionRules
