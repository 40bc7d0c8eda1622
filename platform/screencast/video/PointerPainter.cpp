/*
 * Keeps the pointer's last seen state and the start times of its click animations, and paints from
 * them. update() comes first for each picture: it stores the state and the time, starts and
 * expires rings, and tells whether the drawing changed. paintedArea() and paint() read only what
 * update() stored, so both describe the same moment. With nothing switched on, all three return
 * early.
 */
#include "video/PointerPainter.h"

#include "core/ColorRefs.h"

#include <QPainter>

#include <algorithm>

using screencast::PointerPainter;

namespace {

// Sizes in screen pixels and times in microseconds, chosen to be seen at a
// glance in a played-back video without hiding what is under the pointer.
constexpr int indicatorRadius = 22;
constexpr int pressRadius = 16;
constexpr int64_t pressAfterglowUs = 200'000; // a short click still shows for a few pictures
constexpr int rippleStartRadius = 6;
constexpr int rippleEndRadius = 30;
constexpr int rippleWidth = 3;
constexpr int64_t rippleUs = 400'000;

QColor withAlphaScaled(QColor colour, double factor)
{
    colour.setAlphaF(colour.alphaF() * factor);
    return colour;
}

} // namespace

// A click effect other than 1 or 2 becomes 0, which the rest of the class reads as no effect.
PointerPainter::PointerPainter(const MouseOpt& mouse, ColorRef highlight, ColorRef normal)
    : m_drawCursor(mouse.recordCursor)
    , m_indicate(mouse.indicateCursor)
    , m_clickEffect(mouse.clickEffect == 1 || mouse.clickEffect == 2 ? mouse.clickEffect : 0)
    , m_highlight(ColorFromRefOr(highlight, QColor(255, 215, 0)))
    , m_normal(ColorFromRefOr(normal, QColor(64, 160, 255)))
{
}

bool PointerPainter::drawsAnything() const
{
    return m_drawCursor || m_indicate || m_clickEffect != 0;
}

bool PointerPainter::update(const PointerState& pointer, int64_t timelineUs)
{
    if (!drawsAnything())
        return false;
    // Compared before m_pointer is overwritten below. Cursor and button changes count only when
    // the setting that draws them is on.
    const bool moved = pointer.position != m_pointer.position || pointer.onScreen != m_pointer.onScreen;
    const bool cursorChanged = m_drawCursor && pointer.cursorSerial != m_pointer.cursorSerial;
    const bool buttonChanged = m_clickEffect && pointer.buttonDown != m_pointer.buttonDown;
    m_pointer = pointer;
    m_nowUs = timelineUs;
    if (m_clickEffect && pointer.presses > 0) {
        m_lastPressUs = timelineUs;
        // Several presses since the last picture give one ring, as they would all share its start
        // time.
        if (m_clickEffect == 2)
            m_ripples.push_back(timelineUs);
    }
    m_ripples.erase(std::remove_if(m_ripples.begin(), m_ripples.end(),
                        [&](int64_t startUs) { return timelineUs - startUs > rippleUs; }),
        m_ripples.end());
    const bool animating = !m_ripples.empty()
        || (m_clickEffect == 1 && m_lastPressUs >= 0 && timelineUs - m_lastPressUs <= pressAfterglowUs);
    // The picture after an animation ends must show it gone.
    const bool changed = moved || cursorChanged || buttonChanged || pointer.presses > 0 || animating || m_wasAnimating;
    m_wasAnimating = animating;
    return changed;
}

QRect PointerPainter::paintedArea() const
{
    if (!drawsAnything() || !m_pointer.onScreen)
        return QRect();
    QRect area;
    if (m_indicate || m_clickEffect != 0) {
        // The widest effect, with a pixel for antialiasing.
        const int radius = std::max({ indicatorRadius, pressRadius, rippleEndRadius + rippleWidth }) + 1;
        // The ring is the widest at 30 + 3, so radius is 34 and the square is 69 pixels a side
        // with the pointer's pixel in the middle. It keeps that size while no effect shows.
        area = QRect(m_pointer.position - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1));
    }
    if (m_drawCursor && !m_pointer.cursor.isNull())
        area |= QRect(m_pointer.position - m_pointer.hotspot, m_pointer.cursor.size());
    return area;
}

void PointerPainter::paint(QPainter& painter, QPoint origin) const
{
    if (!drawsAnything() || !m_pointer.onScreen)
        return;
    const QPointF at = m_pointer.position - origin;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_indicate) {
        painter.setBrush(withAlphaScaled(m_normal, 0.5));
        painter.drawEllipse(at, indicatorRadius, indicatorRadius);
    }
    // The afterglow shows a click whose press and release both fell between two pictures, when
    // buttonDown was not seen true.
    const bool pressShown = m_pointer.buttonDown || (m_lastPressUs >= 0 && m_nowUs - m_lastPressUs <= pressAfterglowUs);
    if (m_clickEffect == 1 && pressShown) {
        painter.setBrush(withAlphaScaled(m_highlight, 0.6));
        painter.drawEllipse(at, pressRadius, pressRadius);
    }
    for (int64_t startUs : m_ripples) {
        // Halfway, at 200000 microseconds, the radius is 6 + 24 * 0.5 = 18 and the ring has half
        // its opacity. update() has dropped rings older than rippleUs, so progress does not pass 1
        // and the opacity does not fall below 0.
        const double progress = double(m_nowUs - startUs) / double(rippleUs);
        const double radius = rippleStartRadius + (rippleEndRadius - rippleStartRadius) * progress;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlphaScaled(m_highlight, 1.0 - progress), rippleWidth));
        painter.drawEllipse(at, radius, radius);
    }
    if (m_drawCursor && !m_pointer.cursor.isNull())
        painter.drawImage(m_pointer.position - m_pointer.hotspot - origin, m_pointer.cursor);
    painter.restore();
}
