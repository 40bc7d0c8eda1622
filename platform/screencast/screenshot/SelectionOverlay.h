#pragma once

#include "engine/EngineTypes.h"
#include "region/BoxGeometry.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QScreen;

namespace screencast {

// The full-screen overlay of one display during an interactive selection: the
// display's frozen picture, dimmed except for the selection. The user drags a
// rubber band, or clicks to take the window under the pointer (the whole display
// where there is none); a completed selection has handles to resize and move it.
// A zoom tip beside the pointer magnifies the picture and tells the selection's
// size and place. Escape cancels. Only the selected display's overlay selects;
// the others only freeze and dim their display.
class SelectionOverlay : public QWidget {
    Q_OBJECT

public:
    struct Setup {
        QScreen* screen = nullptr;
        QImage picture; // the display as it was, in its own pixels
        QVector<QRect> windows; // windows the pointer may pick, front first, in this overlay's coordinates
        bool selectable = false;
        // A rectangle of this overlay in the selected display's coordinates, as callbacks report it.
        std::function<CRect(const QRect&)> toDisplay;
    };

    explicit SelectionOverlay(Setup setup);

    QRect selection() const { return m_selection; }
    // A selection made by the program: shown with its handles, as after the user's.
    void setSelection(const QRect& selection);
    // Back to choosing, as when nothing was selected yet.
    void clearSelection();

signals:
    void cancelled();
    void selectionCompleted(const QRect& selection);
    void resizeStarted();
    void selectionResized(const QRect& selection);
    void resizeFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class State {
        Choosing, // nothing selected; the window under the pointer is offered
        Dragging, // the rubber band follows the pointer
        Selected, // a selection with handles
        Adjusting, // a handle or the selection is being dragged
    };

    QRect windowAt(const QPoint& point) const;
    QRect highlighted() const;
    void paintZoomTip(QPainter& painter) const;
    QString zoomTipText() const;

    const Setup m_setup;
    State m_state = State::Choosing;
    QRect m_selection;
    QPoint m_pointer;
    QPoint m_pressPoint;
    QRect m_adjustStart;
    BoxHandle m_adjustHandle = BoxHandle::None;
};

} // namespace screencast
