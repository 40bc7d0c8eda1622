#pragma once

#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace screencast {

class CanvasDrawing;
class CanvasTool;
class PointerGrab;

// A drawing on the screen: a frameless window above the others over the area
// drawn on, showing nothing but the drawing, so that a recording of the screen
// records it like any window. Clicks always pass through it, even on a stroke,
// except while it takes input: then it holds the pointer, and clicks and drags
// anywhere but on the program's other windows come to it and go to the tool.
// The window manager does not manage it: the frame it would put around the
// window would take the clicks that must pass through.
//
// With a compositing manager the window is see-through. Without one, see-through
// pixels would show black: the window is then shaped to the drawing's opaque
// pixels, and the shape changes only where the drawing does.
class CanvasOverlay : public QWidget {
    Q_OBJECT

public:
    // area: screen pixels, the drawing's size.
    CanvasOverlay(CanvasDrawing& drawing, CanvasTool& tool, const QRect& area);
    ~CanvasOverlay() override;

    void takeInput(bool take);
    bool takesInput() const { return m_takesInput; }
    bool holdsPointer() const { return m_grab != nullptr; }
    // Where the window shows: the drawing's opaque pixels when it is shaped, all of it when see-through.
    QRegion shownRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showChange(const QRect& area);
    void holdPointer();
    void typingChanged(bool typing);

    CanvasDrawing& m_drawing;
    CanvasTool& m_tool;
    const bool m_translucent;
    QRegion m_shape; // the drawing's opaque pixels, when the window is shaped
    bool m_takesInput = false;
    bool m_dragging = false;
    std::unique_ptr<PointerGrab> m_grab;
    QTimer m_grabRetry;
};

} // namespace screencast
