/*
 * Pixelates a picture in square blocks on a grid that starts at pixel (0, 0). Mosaic() averages
 * the blocks of an area in place, while MosaicBlocksAlong() paints nothing and lists the blocks a
 * stroke touches. Both number blocks with floorDiv() and place them with blockAt(), so equal block
 * sizes give matching blocks wherever the area or stroke begins.
 */
#include "screenshot/Mosaic.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Rounds down for negative values too, where plain division rounds towards zero: with divisor 6,
// -1 gives -1 and -7 gives -2. The divisor must be positive.
int floorDiv(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

QRect blockAt(int column, int row, int blockPx)
{
    return QRect(column * blockPx, row * blockPx, blockPx, blockPx);
}

// The block must be non-empty and inside a 32-bit picture; Mosaic() sees to both. All pixels are
// summed before the first is overwritten.
void averageBlock(QImage& picture, const QRect& block)
{
    quint64 sums[4] = {};
    for (int y = block.top(); y <= block.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = block.left(); x <= block.right(); ++x) {
            const QRgb pixel = row[x];
            sums[0] += qAlpha(pixel);
            sums[1] += qRed(pixel);
            sums[2] += qGreen(pixel);
            sums[3] += qBlue(pixel);
        }
    }
    const quint64 count = quint64(block.width()) * quint64(block.height());
    // Adding half the count rounds to the nearest value: a sum of 7 over 4 pixels gives 2, not 1.
    const auto mean = [count](quint64 sum) { return int((sum + count / 2) / count); };
    const QRgb average = qRgba(mean(sums[1]), mean(sums[2]), mean(sums[3]), mean(sums[0]));
    for (int y = block.top(); y <= block.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(row + block.left(), row + block.right() + 1, average);
    }
}

// The distance from point to the nearest point of box (a solid rectangle).
double distanceToBox(const QPointF& point, const QRectF& box)
{
    // At most one of the outer terms is positive, and inside the box neither is: for a box from 10
    // to 20, x = 23 gives 3 and x = 15 gives 0.
    const double dx = std::max({ box.left() - point.x(), 0.0, point.x() - box.right() });
    const double dy = std::max({ box.top() - point.y(), 0.0, point.y() - box.bottom() });
    return std::hypot(dx, dy);
}

double distanceToSegment(const QPointF& point, const QLineF& segment)
{
    const QPointF along = segment.p2() - segment.p1();
    const double lengthSquared = QPointF::dotProduct(along, along);
    // A segment of no length, such as a single click, is measured from its first point instead of
    // dividing by zero.
    double t = lengthSquared > 0 ? QPointF::dotProduct(point - segment.p1(), along) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF nearest = segment.p1() + along * t;
    return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

bool crosses(const QLineF& segment, const QRectF& box)
{
    // A segment wholly inside the box meets none of its edges, so the end points are tested first.
    if (box.contains(segment.p1()) || box.contains(segment.p2()))
        return true;
    const QLineF edges[] = { { box.topLeft(), box.topRight() }, { box.topRight(), box.bottomRight() },
        { box.bottomRight(), box.bottomLeft() }, { box.bottomLeft(), box.topLeft() } };
    return std::any_of(std::begin(edges), std::end(edges),
        [&](const QLineF& edge) { return segment.intersects(edge, nullptr) == QLineF::BoundedIntersection; });
}

double distanceBetween(const QLineF& segment, const QRectF& box)
{
    if (crosses(segment, box))
        return 0.0;
    // When the two don't cross, the shortest distance starts at an end of the segment or at a
    // corner of the box, so these six distances are enough.
    double nearest = std::min(distanceToBox(segment.p1(), box), distanceToBox(segment.p2(), box));
    for (const QPointF& corner : { box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight() })
        nearest = std::min(nearest, distanceToSegment(corner, segment));
    return nearest;
}

} // namespace

int screencast::MosaicBlockPx(int strength)
{
    // The result is even, growing by 2 pixels per step: a strength of 3 within the range gives 8.
    return 2 * std::clamp(strength, kMosaicStrengthMin, kMosaicStrengthMax) + 2;
}

void screencast::Mosaic(QImage& picture, const QRect& area, int strength)
{
    const QRect clipped = area & picture.rect();
    if (clipped.isEmpty() || picture.depth() != 32)
        return;
    const int blockPx = MosaicBlockPx(strength);
    // Blocks at the area's rim average only their part inside it: with 8-pixel blocks, columns 5
    // to 18 are split into 5 to 7, 8 to 15 and 16 to 18.
    for (int row = floorDiv(clipped.top(), blockPx); row <= floorDiv(clipped.bottom(), blockPx); ++row) {
        for (int column = floorDiv(clipped.left(), blockPx); column <= floorDiv(clipped.right(), blockPx); ++column)
            averageBlock(picture, blockAt(column, row, blockPx) & clipped);
    }
}

// Blocks are returned whole, row by row, and may lie partly or wholly outside the picture, even at
// negative positions.
QVector<QRect> screencast::MosaicBlocksAlong(const QLineF& segment, double widthPx, int blockPx)
{
    QVector<QRect> blocks;
    if (blockPx <= 0)
        return blocks;
    // Half a pixel at least: a hair-thin stroke still takes the pixels it passes over.
    const double reach = std::max(widthPx / 2, 0.5);
    // Normalized because a stroke may run left or up; widened by the reach so that blocks beside
    // the line are examined too.
    const QRectF span = QRectF(segment.p1(), segment.p2()).normalized().adjusted(-reach, -reach, reach, reach);
    const int firstColumn = floorDiv(qFloor(span.left()), blockPx);
    const int lastColumn = floorDiv(qFloor(span.right()), blockPx);
    const int firstRow = floorDiv(qFloor(span.top()), blockPx);
    const int lastRow = floorDiv(qFloor(span.bottom()), blockPx);
    // The far edges are excluded, so a point on a shared edge belongs to one block.
    const auto holds = [blockPx](const QRect& block, const QPointF& point) {
        return point.x() >= block.left() && point.x() < block.left() + blockPx && point.y() >= block.top()
            && point.y() < block.top() + blockPx;
    };
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QRect block = blockAt(column, row, blockPx);
            // The block's pixel centres, as a solid box.
            const QRectF centres(block.left() + 0.5, block.top() + 0.5, blockPx - 1.0, blockPx - 1.0);
            // With 8-pixel blocks and a 6-pixel stroke along y = 10, the row above has its last
            // centres at 7.5: 2.5 away, within the reach of 3, so it is taken. The end points are
            // tested apart because a thin stroke can end near a block's corner, out of reach of
            // the centres: (0.1, 0.1) is about 0.57 from (0.5, 0.5), beyond a reach of 0.5.
            if (holds(block, segment.p1()) || holds(block, segment.p2()) || distanceBetween(segment, centres) <= reach)
                blocks.append(block);
        }
    }
    return blocks;
}
