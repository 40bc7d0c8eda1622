/*
 * Turns the mouse events of one window into moves and resizes by filtering them before the window
 * sees them. A left press records the held edges, the pointer position and the geometry; each
 * mouse move until the release computes the target afresh from that record. Between drags,
 * hovering sets the pointer shape, and Show, Move and Resize events pull a visible window back
 * onto its screen. m_dragging keeps the two apart, so that the geometry a drag sets is not
 * corrected a second time.
 */
#include "WindowGrip.h"

#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// Clamps value into [low, high]; a range turned inside out (bounds smaller than the minimum)
// gives low, so the window's left or top edge stays visible.
int within(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right corners lie on the falling diagonal; the other two corners
        // take the rising one.
        const bool mainDiagonal = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}
} // namespace

WindowGrip::WindowGrip(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    // Hover events reach the window also over its children, which track no mouse of their own.
    m_window->setAttribute(Qt::WA_Hover);
    m_window->installEventFilter(this);
}

QRect WindowGrip::dragged(
    const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum, const QRect& bounds)
{
    if (!edges)
        return keptWithin(start.translated(delta), bounds);
    // Exclusive right and bottom, so that widths stay plain differences.
    int left = start.x();
    int top = start.y();
    int right = start.x() + start.width();
    int bottom = start.y() + start.height();
    const int boundsRight = bounds.x() + bounds.width();
    const int boundsBottom = bounds.y() + bounds.height();
    // The opposite edge stays put and limits the held one: with left 100, right 400, a minimum
    // width of 200 and a delta of +150, left stops at 200 instead of 250.
    if (edges & Qt::LeftEdge)
        left = within(left + delta.x(), bounds.x(), right - minimum.width());
    if (edges & Qt::RightEdge)
        right = within(right + delta.x(), left + minimum.width(), boundsRight);
    if (edges & Qt::TopEdge)
        top = within(top + delta.y(), bounds.y(), bottom - minimum.height());
    if (edges & Qt::BottomEdge)
        bottom = within(bottom + delta.y(), top + minimum.height(), boundsBottom);
    return QRect(left, top, right - left, bottom - top);
}

QRect WindowGrip::keptWithin(const QRect& rect, const QRect& bounds)
{
    // availableAt gives a null rectangle when it finds no screen; the window then stays where it
    // is.
    if (!bounds.isValid())
        return rect;
    // Shrinking comes first, so that the position is worked out from the final width: 400 wide at
    // x 1800 within 0..1920 moves to 1520.
    const QSize size = rect.size().boundedTo(bounds.size());
    const int left = within(rect.x(), bounds.x(), bounds.x() + bounds.width() - size.width());
    const int top = within(rect.y(), bounds.y(), bounds.y() + bounds.height() - size.height());
    return QRect(QPoint(left, top), size);
}

bool WindowGrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            press(static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragging) {
            drag(static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Releasing another button during a drag does not end it.
        if (m_dragging && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_dragging = false;
            return true;
        }
        break;
    case QEvent::HoverMove:
        if (!m_dragging)
            hover(static_cast<QHoverEvent*>(event)->pos());
        break;
    case QEvent::HoverLeave:
        if (!m_dragging)
            m_window->unsetCursor();
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        // A drag's own setGeometry also raises these events; correcting them here would use the
        // screen under the window's centre, while a move follows the pointer's screen.
        if (!m_dragging)
            keepOnScreen();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

Qt::Edges WindowGrip::edgesAt(const QPoint& pos) const
{
    Qt::Edges edges;
    // In a window 300 wide, x 0..5 holds the left edge and 294..299 the right; where both zones
    // overlap, left wins.
    if (pos.x() < kGripPx)
        edges |= Qt::LeftEdge;
    else if (pos.x() >= m_window->width() - kGripPx)
        edges |= Qt::RightEdge;
    if (pos.y() < kGripPx)
        edges |= Qt::TopEdge;
    else if (pos.y() >= m_window->height() - kGripPx)
        edges |= Qt::BottomEdge;
    return edges;
}

QRect WindowGrip::availableAt(const QPoint& globalPoint) const
{
    const QScreen* screen = QGuiApplication::screenAt(globalPoint);
    if (!screen)
        screen = m_window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void WindowGrip::press(QMouseEvent* event)
{
    m_dragging = true;
    m_edges = edgesAt(event->pos());
    // Global, because positions relative to the window shift as it moves under the pointer.
    m_pressGlobal = event->globalPos();
    m_startGeometry = m_window->geometry();
    m_bounds = availableAt(m_startGeometry.center());
}

void WindowGrip::drag(QMouseEvent* event)
{
    // A moved window goes to the screen under the pointer; a resized one stays on its own.
    const QRect bounds = m_edges ? m_bounds : availableAt(event->globalPos());
    // Measured from the press, not from the last move, so a pointer that ran past a limit picks
    // the edge up again where it left it.
    const QRect target
        = dragged(m_startGeometry, m_edges, event->globalPos() - m_pressGlobal, m_window->minimumSize(), bounds);
    if (target != m_window->geometry())
        m_window->setGeometry(target);
}

void WindowGrip::hover(const QPoint& pos)
{
    const Qt::Edges edges = edgesAt(pos);
    if (edges)
        m_window->setCursor(cursorFor(edges));
    else
        m_window->unsetCursor();
}

void WindowGrip::keepOnScreen()
{
    if (!m_window->isVisible())
        return;
    const QRect current = m_window->geometry();
    const QRect kept = keptWithin(current, availableAt(current.center()));
    // setGeometry raises Move or Resize, which leads back here; a window already in place ends the
    // round.
    if (kept != current)
        m_window->setGeometry(kept);
}
