#pragma once

#include <QPoint>
#include <QRect>

namespace screencast {

// Where on the screen a recording reads its pictures, and how that place moves:
// not at all, centred on the pointer (a box around the mouse), pushed along
// when the pointer leaves it (following the mouse), or set by the program (a
// region the user drags). The area keeps its size and stays on the screen.
class CaptureArea {
public:
    enum class Motion { Fixed, CentredOnPointer, PushedByPointer, MovedByProgram };

    CaptureArea(QRect area, QRect screen, Motion motion);

    QRect area() const { return m_area; }
    Motion motion() const { return m_motion; }
    // Moves with the pointer as the motion says; true when the area moved.
    bool followPointer(QPoint pointer);
    // Puts the top-left corner at topLeft, kept on the screen; true when the area moved.
    bool moveTo(QPoint topLeft);

private:
    QRect m_area;
    QRect m_screen;
    Motion m_motion;
};

} // namespace screencast
