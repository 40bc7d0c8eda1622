/*
 * Draws the time line and turns mouse presses and drags into seeks or handle moves. xOf and
 * secondsAt convert between seconds and pixels along the groove, and painting and mouse handling
 * share them, so what is drawn is also what is hit. A press picks what is dragged, and dragTo
 * applies each pointer position until the release. Signals leave only from dragTo; the setters
 * called from code just store, clamp and repaint, so an owner moving a handle is not called back.
 */
#include "player/PlayerTimeline.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int HandleWidthPx = 10;
// A press this close to a handle takes the handle rather than seeking.
constexpr int HandleReachPx = 8;
constexpr int GrooveHeightPx = 8;
constexpr int HeightPx = 28;

const QColor Groove(0x4a, 0x4d, 0x57);
const QColor Played(0x4f, 0xa3, 0xf7);
const QColor Kept(0xf5, 0xb0, 0x1b);
const QColor Marker(Qt::white);

} // namespace

screencast::player::PlayerTimeline::PlayerTimeline(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize screencast::player::PlayerTimeline::sizeHint() const
{
    return { 400, HeightPx };
}

void screencast::player::PlayerTimeline::setDuration(double seconds)
{
    m_durationS = std::max(seconds, 0.0);
    // A new duration puts the handles back at both ends. The position is left alone, so the caller
    // sets it afterwards.
    m_beginS = 0.0;
    m_endS = m_durationS;
    update();
}

void screencast::player::PlayerTimeline::setPosition(double seconds)
{
    m_positionS = std::clamp(seconds, 0.0, m_durationS);
    update();
}

void screencast::player::PlayerTimeline::setTrimming(bool trimming)
{
    m_trimming = trimming;
    update();
}

double screencast::player::PlayerTimeline::setBegin(double seconds)
{
    // With the end at 5.0 s, asking for 7.0 gives 4.9. In a recording shorter than MinimumKeptS
    // the limit would be negative, so it is held at 0.
    m_beginS = std::clamp(seconds, 0.0, std::max(m_endS - MinimumKeptS, 0.0));
    update();
    return m_beginS;
}

double screencast::player::PlayerTimeline::setEnd(double seconds)
{
    // With the begin at 2.0 s the end goes no lower than 2.1. The inner min keeps the lower bound
    // from passing the duration, as std::clamp needs its bounds in order.
    m_endS = std::clamp(seconds, std::min(m_beginS + MinimumKeptS, m_durationS), m_durationS);
    update();
    return m_endS;
}

QRect screencast::player::PlayerTimeline::groove() const
{
    // Room at both sides for the handles' halves.
    return { HandleWidthPx / 2, (height() - GrooveHeightPx) / 2, width() - HandleWidthPx, GrooveHeightPx };
}

int screencast::player::PlayerTimeline::xOf(double seconds) const
{
    const QRect track = groove();
    if (m_durationS <= 0.0)
        return track.left();
    // In a widget 400 px wide the groove starts at 5 and is 390 wide, so 5 s of 10 s lands on 5 +
    // 195 = 200.
    return track.left() + int(std::lround(seconds / m_durationS * track.width()));
}

double screencast::player::PlayerTimeline::secondsAt(int x) const
{
    const QRect track = groove();
    if (track.width() <= 0)
        return 0.0;
    // The reverse of xOf. The clamp lets a drag run past either side of the widget and stay at the
    // first or last moment.
    return std::clamp(double(x - track.left()) / track.width(), 0.0, 1.0) * m_durationS;
}

void screencast::player::PlayerTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect track = groove();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Groove);
    painter.drawRoundedRect(track, 3, 3);
    if (m_trimming) {
        // A QRect made from two points includes both of them, which is why bottom() is used rather
        // than top plus height.
        const QRect kept(QPoint(xOf(m_beginS), track.top()), QPoint(xOf(m_endS), track.bottom()));
        painter.setBrush(Kept);
        painter.drawRect(kept);
        for (const double handleS : { m_beginS, m_endS }) {
            const QRect handle(xOf(handleS) - HandleWidthPx / 2, 2, HandleWidthPx, height() - 4);
            painter.setBrush(Kept.lighter(115));
            painter.drawRoundedRect(handle, 2, 2);
            painter.setPen(QPen(QColor(0x5a, 0x3c, 0x00), 1));
            painter.drawLine(handle.center().x(), handle.top() + 6, handle.center().x(), handle.bottom() - 6);
            // Drops the grip line's pen again, or the next handle and the marker would get an
            // outline.
            painter.setPen(Qt::NoPen);
        }
    } else {
        painter.setBrush(Played);
        painter.drawRoundedRect(QRect(track.topLeft(), QPoint(xOf(m_positionS), track.bottom())), 3, 3);
    }
    // Drawn last so that the position stays visible over the handles.
    painter.setBrush(Marker);
    painter.drawEllipse(QPoint(xOf(m_positionS), height() / 2), 5, 5);
}

void screencast::player::PlayerTimeline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_durationS <= 0.0)
        return;
    const int x = event->pos().x();
    m_drag = Drag::Seek;
    if (m_trimming) {
        // In a long recording MinimumKeptS is less than a pixel (0.1 s of 60 s is 0.65 px on a 390
        // px groove), so both handles can share one x.
        const int toBegin = std::abs(x - xOf(m_beginS));
        const int toEnd = std::abs(x - xOf(m_endS));
        // Handles on top of each other: the end goes right, the begin left.
        if (std::min(toBegin, toEnd) <= HandleReachPx)
            m_drag = toEnd < toBegin || (toEnd == toBegin && x > xOf(m_endS)) ? Drag::End : Drag::Begin;
    }
    // A press acts at once: it seeks there, or centres the taken handle on the pointer.
    dragTo(x);
}

void screencast::player::PlayerTimeline::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag != Drag::None)
        dragTo(event->pos().x());
}

void screencast::player::PlayerTimeline::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag != Drag::None)
        dragTo(event->pos().x());
    // Cleared only after the last dragTo, which chooses its action by m_drag.
    m_drag = Drag::None;
}

void screencast::player::PlayerTimeline::dragTo(int x)
{
    const double seconds = secondsAt(x);
    switch (m_drag) {
    case Drag::Seek:
        setPosition(seconds);
        emit seekRequested(m_positionS);
        break;
    case Drag::Begin:
        // Sends the clamped time the handle really took, not the one under the pointer.
        emit beginMoved(setBegin(seconds));
        break;
    case Drag::End:
        emit endMoved(setEnd(seconds));
        break;
    case Drag::None:
        break;
    }
}
