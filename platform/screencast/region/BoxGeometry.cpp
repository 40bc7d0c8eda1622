/*
 * Works out region boxes in plain integer pixels, without any state: the box a pointer drag spans,
 * the handle under a pointer, its cursor, and the box after a handle was dragged. A caller finds
 * the handle with HandleAt(), then passes it to DragBox() with the box as it was when the drag
 * began and the whole distance since. Limits are applied in a fixed order, minimum size first and
 * bounds last, so the bounds win where both cannot be met.
 */
#include "region/BoxGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using screencast::BoxDragRules;
using screencast::BoxHandle;

namespace {

// Which edge a handle moves on each axis: -1 the left or top, +1 the right or bottom, 0 none.
struct EdgeDirections {
    int x = 0;
    int y = 0;
};

EdgeDirections directionsOf(BoxHandle handle)
{
    switch (handle) {
    case BoxHandle::Left:
        return { -1, 0 };
    case BoxHandle::Right:
        return { 1, 0 };
    case BoxHandle::Top:
        return { 0, -1 };
    case BoxHandle::Bottom:
        return { 0, 1 };
    case BoxHandle::TopLeft:
        return { -1, -1 };
    case BoxHandle::TopRight:
        return { 1, -1 };
    case BoxHandle::BottomLeft:
        return { -1, 1 };
    case BoxHandle::BottomRight:
        return { 1, 1 };
    default:
        // None and Move hold no edge.
        return {};
    }
}

// QRect::right() is the last pixel inside, hence the + 1. In bounds from 0 to 1919, a box 640 wide
// dragged to 1500 stops at 1280.
QRect moved(const QRect& start, const QPoint& delta, const QRect& bounds)
{
    QRect box = start.translated(delta);
    // A box larger than the bounds keeps its size and stays at their top-left corner.
    box.moveLeft(std::max(bounds.left(), std::min(box.left(), bounds.right() + 1 - box.width())));
    box.moveTop(std::max(bounds.top(), std::min(box.top(), bounds.bottom() + 1 - box.height())));
    return box;
}

// Space from the edge that stays to the bounds, on one axis.
double room(int direction, int startLow, int startHigh, int boundsLow, int boundsHigh)
{
    // Measured from the opposite edge, which stays put: with the left edge held, a right edge at
    // 500 and bounds from 0, the box can become 500 wide.
    return direction < 0 ? double(startHigh - boundsLow) : double(boundsHigh - startLow);
}

} // namespace

QRect screencast::SpannedBox(const QPoint& from, const QPoint& to)
{
    // From (100, 50) to (40, 90) gives the corner (40, 50) and the size 60 x 40; two equal points
    // give an empty box.
    const QPoint topLeft(std::min(from.x(), to.x()), std::min(from.y(), to.y()));
    return QRect(topLeft, QSize(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())));
}

QRect screencast::DragBox(const QRect& start, BoxHandle handle, const QPoint& delta, const BoxDragRules& rules)
{
    if (handle == BoxHandle::None)
        return start;
    if (handle == BoxHandle::Move)
        return moved(start, delta, rules.bounds);

    EdgeDirections edges = directionsOf(handle);
    // The sign turns a pull outwards into growth: the left edge of a box 300 wide, dragged by -20,
    // gives 320.
    double width = start.width() + (edges.x != 0 ? edges.x * delta.x() : 0);
    double height = start.height() + (edges.y != 0 ? edges.y * delta.y() : 0);
    if (rules.ratio > 0.0) {
        // With a kept ratio one side decides the other. A side handle decides by its own axis, a
        // corner by the larger relative change: 400 x 200 dragged by (40, 40) grows 10% in width
        // and 20% in height, so the height leads and a ratio of 2 gives 480 x 240.
        const bool widthLeads = edges.y == 0
            || (edges.x != 0
                && std::abs(width - start.width()) / start.width()
                    >= std::abs(height - start.height()) / start.height());
        // A side dragged past the other one leaves the smallest box, grown below.
        if (widthLeads) {
            // Also keeps the divisions by width and height below from meeting zero or a negative
            // size.
            width = std::max(width, 1.0);
            height = width / rules.ratio;
        } else {
            height = std::max(height, 1.0);
            width = height * rules.ratio;
        }
        // The edge after the one held follows the other side.
        if (edges.x == 0)
            edges.x = 1;
        if (edges.y == 0)
            edges.y = 1;
    }

    // Edges here are exclusive, x + width, unlike QRect::right(), so differences between them are
    // sizes.
    const int boundsRight = rules.bounds.x() + rules.bounds.width();
    const int boundsBottom = rules.bounds.y() + rules.bounds.height();
    const int startRight = start.x() + start.width();
    const int startBottom = start.y() + start.height();
    const double roomX
        = edges.x != 0 ? room(edges.x, start.x(), startRight, rules.bounds.x(), boundsRight) : double(start.width());
    const double roomY
        = edges.y != 0 ? room(edges.y, start.y(), startBottom, rules.bounds.y(), boundsBottom) : double(start.height());
    const double minimum = rules.minimumSidePx;
    if (rules.ratio > 0.0) {
        // One factor for both sides keeps the ratio. At ratio 2 with a minimum of 64, 80 x 40
        // grows by 1.6 to 128 x 64; if only 100 pixels of width are free, it then shrinks to 100 x
        // 50.
        const double grow = std::max({ 1.0, minimum / width, minimum / height });
        width *= grow;
        height *= grow;
        const double shrink = std::min({ 1.0, roomX / width, roomY / height });
        width *= shrink;
        height *= shrink;
    } else {
        // The room is applied last: a width of -30 with a minimum of 64 becomes 64, or 50 where
        // only 50 fit.
        width = std::min(std::max(width, minimum), roomX);
        height = std::min(std::max(height, minimum), roomY);
    }

    const int w = int(std::lround(width));
    const int h = int(std::lround(height));
    // Reckoned back from the rounded width, so the right edge does not shift by a pixel while the
    // left one is dragged.
    const int left = edges.x < 0 ? startRight - w : start.x();
    const int top = edges.y < 0 ? startBottom - h : start.y();
    return QRect(left, top, w, h);
}

BoxHandle screencast::HandleAt(const QRect& box, const QPoint& point, int gripPx)
{
    // The tests below measure against endless lines; without this one a point far above the box
    // but in line with its left edge would count as near it.
    if (!box.adjusted(-gripPx, -gripPx, gripPx, gripPx).contains(point))
        return BoxHandle::None;
    const bool nearLeft = std::abs(point.x() - box.left()) <= gripPx;
    const bool nearRight = std::abs(point.x() - box.right()) <= gripPx;
    const bool nearTop = std::abs(point.y() - box.top()) <= gripPx;
    const bool nearBottom = std::abs(point.y() - box.bottom()) <= gripPx;
    // Corners come before edges, since a point near a corner is near both of its edges.
    if (nearTop && nearLeft)
        return BoxHandle::TopLeft;
    if (nearTop && nearRight)
        return BoxHandle::TopRight;
    if (nearBottom && nearLeft)
        return BoxHandle::BottomLeft;
    if (nearBottom && nearRight)
        return BoxHandle::BottomRight;
    if (nearLeft)
        return BoxHandle::Left;
    if (nearRight)
        return BoxHandle::Right;
    if (nearTop)
        return BoxHandle::Top;
    if (nearBottom)
        return BoxHandle::Bottom;
    return BoxHandle::Move;
}

Qt::CursorShape screencast::HandleCursor(BoxHandle handle, Qt::CursorShape elsewhere)
{
    switch (handle) {
    case BoxHandle::Move:
        return Qt::SizeAllCursor;
    case BoxHandle::Left:
    case BoxHandle::Right:
        return Qt::SizeHorCursor;
    case BoxHandle::Top:
    case BoxHandle::Bottom:
        return Qt::SizeVerCursor;
    case BoxHandle::TopLeft:
    case BoxHandle::BottomRight:
        return Qt::SizeFDiagCursor;
    case BoxHandle::TopRight:
    case BoxHandle::BottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return elsewhere;
    }
}
