#pragma once

#include "canvas/CanvasStyle.h"

#include <QObject>
#include <QPointF>

#include <memory>

namespace screencast {

class CanvasDrawing;
class CanvasShape;
class TextShape;

// Turns pointer and key input, in drawing pixels, into shapes of the chosen
// tool on a drawing: a press begins a shape, moves grow it, the release keeps
// it; a callout is placed by the press; a text takes keys from the press that
// places it until Enter, another press or finish() keeps it (Escape drops it).
class CanvasTool : public QObject {
    Q_OBJECT

public:
    explicit CanvasTool(CanvasDrawing& drawing, QObject* parent = nullptr);

    // Draws the shape, a CanvasShapes value (0: none), with style from the next press on.
    // Keeps what is being drawn first.
    void select(int shape, const CanvasStyle& style);
    int selected() const { return m_shape; }
    // Whether presses draw: a tool that draws nothing here is no tool.
    bool draws() const;
    // The number of the callout placed last: the next one shows one more.
    void setLastNumber(int number) { m_lastNumber = number; }
    int lastNumber() const { return m_lastNumber; }

    // Keeps the shape being dragged or the text being typed.
    void finish();

    void press(const QPointF& point);
    void move(const QPointF& point);
    void release(const QPointF& point);
    // A key while a text is typed: text is what it types. False when no text takes it.
    bool key(int key, const QString& text);
    bool typing() const { return m_text != nullptr; }

signals:
    // A callout was placed; number is the one it shows.
    void calloutPlaced(int number);
    // A text began to take keys, or stopped taking them.
    void typingChanged(bool typing);

private:
    std::shared_ptr<CanvasShape> makeDraggedShape(const QPointF& start) const;
    void placeCallout(const QPointF& centre);
    void beginText(const QPointF& topLeft);
    void endText(bool keep);

    CanvasDrawing& m_drawing;
    int m_shape = 0;
    CanvasStyle m_style;
    int m_lastNumber = 0;
    std::shared_ptr<CanvasShape> m_dragged; // also the drawing's draft
    std::shared_ptr<TextShape> m_text; // also the drawing's draft
};

} // namespace screencast
