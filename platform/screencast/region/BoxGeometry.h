#pragma once

#include <QCursor>
#include <QPoint>
#include <QRect>

namespace screencast {

// The parts of a region box the user can take hold of.
enum class BoxHandle {
    None,
    Move, // the frame itself
    Left,
    Top,
    Right,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// What a drag of the box must respect.
struct BoxDragRules {
    QRect bounds; // the box stays inside
    int minimumSidePx = 0; // unless the bounds are smaller
    double ratio = 0.0; // width / height kept while resizing; 0 leaves them free
};

// The box after handle was dragged by delta from start. Resizing moves only the
// edges the handle holds (with a kept ratio an edge handle also moves the edge
// after it: right for the top and bottom, bottom for the left and right) and
// never turns the box inside out; moving keeps the size.
QRect DragBox(const QRect& start, BoxHandle handle, const QPoint& delta, const BoxDragRules& rules);

// The box a drag from one pointer position to another spans, whichever way it went: as wide and
// high as the pointer travelled, so a drag of 640 pixels selects 640, not the 641 that the pixels
// under both ends would make.
QRect SpannedBox(const QPoint& from, const QPoint& to);

// What a press at point takes hold of in a box whose handles sit on its corners
// and edges: a handle within gripPx of a corner or edge, the whole box (Move)
// further inside, None outside.
BoxHandle HandleAt(const QRect& box, const QPoint& point, int gripPx);

// The pointer shape over a handle; elsewhere the one given.
Qt::CursorShape HandleCursor(BoxHandle handle, Qt::CursorShape elsewhere);

} // namespace screencast
