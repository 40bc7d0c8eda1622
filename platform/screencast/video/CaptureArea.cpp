/*
 * Keeps a fixed-size rectangle inside a screen rectangle. Every change of place, from the pointer
 * or the program, goes through one clamping step that also reports whether anything moved.
 */
#include "video/CaptureArea.h"

#include <algorithm>

using screencast::CaptureArea;

CaptureArea::CaptureArea(QRect area, QRect screen, Motion motion)
    : m_area(area)
    , m_screen(screen)
    , m_motion(motion)
{
    // Must come before moveTo: an area larger than the screen would give std::clamp an upper limit
    // below its lower one, which is undefined.
    m_area.setSize(m_area.size().boundedTo(screen.size()));
    moveTo(m_area.topLeft());
}

bool CaptureArea::followPointer(QPoint pointer)
{
    switch (m_motion) {
    case Motion::CentredOnPointer:
        return moveTo(pointer - QPoint(m_area.width() / 2, m_area.height() / 2));
    case Motion::PushedByPointer: {
        QPoint topLeft = m_area.topLeft();
        // Each axis moves just enough to hold the pointer: at x 1000, a width of 800 puts left at
        // 201 and right at 1000.
        if (pointer.x() < m_area.left())
            topLeft.rx() = pointer.x();
        else if (pointer.x() > m_area.right())
            topLeft.rx() = pointer.x() - m_area.width() + 1;
        if (pointer.y() < m_area.top())
            topLeft.ry() = pointer.y();
        else if (pointer.y() > m_area.bottom())
            topLeft.ry() = pointer.y() - m_area.height() + 1;
        return moveTo(topLeft);
    }
    default:
        return false;
    }
}

bool CaptureArea::moveTo(QPoint topLeft)
{
    const int x = std::clamp(topLeft.x(), m_screen.left(), m_screen.right() + 1 - m_area.width());
    const int y = std::clamp(topLeft.y(), m_screen.top(), m_screen.bottom() + 1 - m_area.height());
    if (QPoint(x, y) == m_area.topLeft())
        return false;
    m_area.moveTopLeft(QPoint(x, y));
    return true;
}
