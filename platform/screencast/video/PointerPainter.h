#pragma once

#include "engine/EngineTypes.h"
#include "video/ScreenWatcher.h"

#include <QColor>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

class QPainter;

namespace screencast {

// Draws the pointer into recorded pictures: the cursor itself, the "indicate"
// disc of the normal colour around it, and the highlight colour where a button
// is pressed (effect 1: a disc while held; effect 2: a ring that widens).
class PointerPainter {
public:
    PointerPainter(const MouseOpt& mouse, ColorRef highlight, ColorRef normal);

    // Whether anything of the pointer is drawn at all.
    bool drawsAnything() const;
    // Takes the pointer as seen at timelineUs. True when the drawing differs
    // from the one of the previous picture.
    bool update(const PointerState& pointer, int64_t timelineUs);
    // Paints into a picture whose top-left corner is at origin on the screen.
    void paint(QPainter& painter, QPoint origin) const;
    // Where paint() draws, in screen pixels; empty when it draws nothing.
    QRect paintedArea() const;

private:
    bool rippling(int64_t timelineUs) const;

    bool m_drawCursor = false;
    bool m_indicate = false;
    int m_clickEffect = 0;
    QColor m_highlight;
    QColor m_normal;

    PointerState m_pointer;
    int64_t m_nowUs = 0;
    int64_t m_lastPressUs = -1;
    std::vector<int64_t> m_ripples; // start times of the rings still widening
    bool m_wasAnimating = false;
};

} // namespace screencast
