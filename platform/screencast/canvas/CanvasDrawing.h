#pragma once

#include "canvas/CanvasShape.h"

#include <QImage>
#include <QObject>
#include <QUndoStack>

#include <memory>
#include <vector>

namespace screencast {

// What is drawn on a canvas, apart from where it is shown: the kept shapes in
// the order drawn, their undo history (every kept shape is a step, clearing is
// one), the shape being drawn, and the picture of it all on transparent pixels.
// Shown on the screen by the recording's overlay; a screenshot puts it over its
// captured image, and keeps its changes to that image in the same history.
class CanvasDrawing : public QObject {
    Q_OBJECT

public:
    explicit CanvasDrawing(QSize size, QObject* parent = nullptr);
    ~CanvasDrawing() override;

    // Premultiplied ARGB of the given size: the kept shapes, then the one being drawn.
    const QImage& picture() const { return m_picture; }
    bool isEmpty() const { return m_shapes.empty(); }

    // The shape being drawn is shown above the kept ones but is no step yet. Its
    // maker may change it, then calls draftChanged().
    void setDraft(std::shared_ptr<CanvasShape> draft);
    void draftChanged();
    // The draft becomes a kept shape, one step, unless it shows nothing. No draft after.
    void commitDraft();
    void dropDraft();
    bool hasDraft() const { return m_draft != nullptr; }

    // Removes every kept shape as one step, together with what alongside's
    // children undo (other things the canvas changed); no step when nothing is
    // kept and alongside has no children.
    void clear(std::unique_ptr<QUndoCommand> alongside = nullptr);
    // Another kind of step on the same history, such as a change to the picture
    // below the drawing. The history owns it and calls its redo() at once.
    void pushStep(std::unique_ptr<QUndoCommand> step);
    void undo();
    void redo();
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }

signals:
    // The picture changed inside area.
    void changed(const QRect& area);
    // What undo and redo can do changed.
    void undoRedoChanged(bool canUndo, bool canRedo);

private:
    class AddCommand;
    class ClearCommand;

    void paintKept(const CanvasShape& shape);
    // Paints the kept shapes anew inside area (after some went away).
    void repaintKept(const QRect& area);
    // Brings the picture inside area up to date with the kept shapes and the draft.
    void showInPicture(const QRect& area);
    void reportUndoRedo();

    QImage m_layer; // the kept shapes
    QImage m_picture; // the layer with the draft on it
    std::vector<std::shared_ptr<const CanvasShape>> m_shapes;
    std::shared_ptr<CanvasShape> m_draft;
    QRect m_draftBounds; // where the draft was last painted
    QUndoStack m_history;
    bool m_reportedUndo = false;
    bool m_reportedRedo = false;
};

} // namespace screencast
