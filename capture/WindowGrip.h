#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMouseEvent;
class QWidget;

// Lets the mouse move and resize a window that has no frame of its own: a left drag anywhere on
// it moves it, a drag that starts within a few pixels of an edge or a corner resizes it from
// there, with the matching pointer shape while hovering. The window never gets smaller than its
// minimum size and is kept within the available area of its screen, also when it is shown,
// moved or resized by other means. The window owns the grip. UI thread.
class WindowGrip : public QObject {
    Q_OBJECT
public:
    explicit WindowGrip(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How close to an edge, in pixels, a press takes hold of that edge.
    static constexpr int kGripPx = 6;

    // The window's geometry after grabbing edges at start and dragging by delta: moved when no
    // edge is held, else those edges follow the pointer, never closer than minimum to the
    // opposite ones; within bounds either way.
    static QRect dragged(
        const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum, const QRect& bounds);
    // rect moved, and shrunk where it is larger, to lie within bounds.
    static QRect keptWithin(const QRect& rect, const QRect& bounds);

    Qt::Edges edgesAt(const QPoint& pos) const;
    // The available area of the screen that holds point, or of the window's screen.
    QRect availableAt(const QPoint& globalPoint) const;
    void press(QMouseEvent* event);
    void drag(QMouseEvent* event);
    void hover(const QPoint& pos);
    void keepOnScreen();

    QWidget* m_window;
    bool m_dragging = false;
    Qt::Edges m_edges;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
    QRect m_bounds;
};
