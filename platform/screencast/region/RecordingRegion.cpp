/*
 * Shows the recording frame and reports its moves to a listener in screen pixels, while the frame
 * itself works in widget pixels. A move starts in one of two ways, by dragging the frame or by
 * holding Control until the frame follows the mouse. Both pass through beginMove(), moveTo() and
 * endMove(), so the listener hears the same sequence either way.
 */
#include "region/RecordingRegion.h"

#include "region/ScreenPixels.h"

#include <QCursor>
#include <QGuiApplication>

using screencast::RecordingRegion;

namespace {

// Often enough for the region to follow the mouse smoothly, seldom enough to cost nothing.
constexpr int kControlPollMs = 30;

} // namespace

RecordingRegion::RecordingRegion(const CRect& screenRect, bool movable, Listener listener)
    : m_frame(new RegionFrame(RegionFrame::Mode::Recording))
    , m_listener(std::move(listener))
{
    BoxDragRules rules;
    rules.bounds = SelectedDisplayArea();
    m_frame->setDragRules(rules);
    m_frame->setMovable(movable);
    m_frame->setRegion(ToWidgetPixels(screenRect));
    m_frame->show();
    // A fixed region gets neither the connections nor the key poll, so its listener is not called.
    if (!movable)
        return;
    connect(m_frame.get(), &RegionFrame::dragStarted, this, &RecordingRegion::beginMove);
    connect(m_frame.get(), &RegionFrame::regionDragged, this, &RecordingRegion::moveTo);
    connect(m_frame.get(), &RegionFrame::dragFinished, this, &RecordingRegion::endMove);
    connect(&m_controlPoll, &QTimer::timeout, this, &RecordingRegion::pollControlKey);
    m_controlPoll.start(kControlPollMs);
}

void RecordingRegion::setPaused(bool paused)
{
    m_frame->setMode(paused ? RegionFrame::Mode::Paused : RegionFrame::Mode::Recording);
}

CRect RecordingRegion::region() const
{
    return ToScreenPixels(m_frame->region());
}

void RecordingRegion::beginMove()
{
    if (m_listener.moveBegins)
        m_listener.moveBegins();
}

void RecordingRegion::moveTo(const QRect& region)
{
    // A Control move arrives here before the frame shows the new region; where the frame shows it
    // already, nothing is set again.
    if (m_frame->region() != region)
        m_frame->setRegion(region);
    if (m_listener.moved)
        m_listener.moved(ToScreenPixels(region));
}

void RecordingRegion::endMove()
{
    if (m_listener.moveEnds)
        m_listener.moveEnds(region());
}

void RecordingRegion::pollControlKey()
{
    const bool held = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (!held) {
        // Letting go starts the count anew, so several short presses do not add up to a long one.
        m_controlHeldMs = 0;
        if (m_followingMouse) {
            m_followingMouse = false;
            endMove();
        }
        return;
    }
    if (!m_followingMouse) {
        // Counts polls rather than clock time: a limit of 300 ms would take ten polls in a row.
        m_controlHeldMs += kControlPollMs;
        if (m_controlHeldMs < kLongPressMs)
            return;
        m_followingMouse = true;
        // Later polls measure from this pair, not from the last step. A pointer that overshoots
        // the display's edge must come back the same way before the frame leaves it.
        m_moveStartRegion = m_frame->region();
        m_moveStartPointer = QCursor::pos();
        beginMove();
        return;
    }
    BoxDragRules rules;
    rules.bounds = SelectedDisplayArea();
    const QRect moved = DragBox(m_moveStartRegion, BoxHandle::Move, QCursor::pos() - m_moveStartPointer, rules);
    // A resting mouse, or a frame held at the bounds, sends the listener nothing.
    if (moved != m_frame->region())
        moveTo(moved);
}
