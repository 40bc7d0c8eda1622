#pragma once

#include "engine/EngineTypes.h"
#include "region/BoxGeometry.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScreen;

namespace screencast {

class ScreenshotCanvas;

// The full-screen overlay of one display during an interactive selection: the
// display's frozen picture, dimmed except for the selection. The user drags a
// rubber band, or clicks to take the window under the pointer (the whole display
// where there is none); a completed selection has handles to resize and move it.
// A zoom tip beside the pointer magnifies the picture and tells the selection's
// size and place. Escape cancels. Only the selected display's overlay selects;
// the others only freeze and dim their display.
//
// Once a canvas is attached, the overlay shows the canvas's picture and, inside
// the selection only, its drawing; while a tool is active, presses inside the
// selection draw instead of moving it.
//
// Keys: the overlay holds the keyboard while nothing is selected. Once a
// selection is made it lets it go, so that the program's own windows beside it
// can take keys, and takes the input focus back at every press on it (Escape
// still cancels) and when a text begins. It never raises itself after it is
// first shown: the program keeps its windows above it.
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

    // The display as captured, or the canvas's picture once one is attached.
    const QImage& picture() const;
    // Picture pixels per widget pixel: more than 1 on a scaled display.
    double pictureScale() const;
    // From now on the overlay shows canvas and gives it the pointer and keys;
    // its own copy of the picture goes. canvas may go first.
    void attachCanvas(ScreenshotCanvas* canvas);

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
        Drawing, // the canvas's tool is drawing inside the selection
    };

    void enterSelected();
    bool toolActive() const;
    void updateCursor();
    void toolChanged();
    QPointF toPicture(const QPointF& point) const;
    void showCanvasChange(const QRect& pictureArea);
    void typingChanged(bool typing);
    void drawScaled(QPainter& painter, const QImage& image, const QRect& area) const;
    QRect windowAt(const QPoint& point) const;
    QRect highlighted() const;
    void paintZoomTip(QPainter& painter) const;
    QString zoomTipText() const;

    Setup m_setup; // its picture goes once a canvas is attached
    QPointer<ScreenshotCanvas> m_canvas;
    State m_state = State::Choosing;
    QRect m_selection;
    QPoint m_pointer;
    QPoint m_pressPoint;
    QRect m_adjustStart;
    BoxHandle m_adjustHandle = BoxHandle::None;
};

} // namespace screencast
