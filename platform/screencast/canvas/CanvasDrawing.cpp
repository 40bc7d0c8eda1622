/*
 * Holds two images of one size: the layer has only the kept shapes, the picture is that layer with
 * the draft painted over it. Moving a draft recomposes just the picture; a new kept shape is
 * painted onto the layer, and taking shapes away repaints the layer where they were. The kept
 * shapes change only inside commands on the undo stack, whose push() runs redo() at once, so a
 * first commit and a later redo take the same path. These paths all meet in showInPicture(), which
 * emits changed().
 */
#include "canvas/CanvasDrawing.h"

#include <QPainter>

#include <utility>

using screencast::CanvasDrawing;
using screencast::CanvasShape;

namespace {

// Saved and restored because a shape may leave the painter altered: an eraser stroke sets the
// Clear mode, and without the restore the shapes painted after it would erase too.
void paintShape(QPainter& painter, const CanvasShape& shape)
{
    painter.save();
    shape.paint(painter);
    painter.restore();
}

QPainter::RenderHints shapeHints()
{
    return QPainter::Antialiasing | QPainter::TextAntialiasing;
}

} // namespace

// Keeps one shape. Undone, the shape goes away again.
class CanvasDrawing::AddCommand final : public QUndoCommand {
public:
    AddCommand(CanvasDrawing& drawing, std::shared_ptr<const CanvasShape> shape)
        : m_drawing(drawing)
        , m_shape(std::move(shape))
    {
    }

    void redo() override
    {
        // The newest shape goes on top of what is there: no need to paint the others.
        m_drawing.m_shapes.push_back(m_shape);
        m_drawing.paintKept(*m_shape);
        m_drawing.showInPicture(m_shape->bounds());
    }

    void undo() override
    {
        // The stack undoes in reverse order, so this command's shape is the last one again.
        m_drawing.m_shapes.pop_back();
        m_drawing.repaintKept(m_shape->bounds());
    }

private:
    CanvasDrawing& m_drawing;
    const std::shared_ptr<const CanvasShape> m_shape;
};

// Takes every kept shape away; undone, they all come back.
class CanvasDrawing::ClearCommand final : public QUndoCommand {
public:
    ClearCommand(CanvasDrawing& drawing, QUndoCommand* parent)
        : QUndoCommand(parent)
        , m_drawing(drawing)
    {
        for (const auto& shape : drawing.m_shapes)
            m_area |= shape->bounds();
    }

    void redo() override
    {
        // Swapping with an empty list empties the drawing and keeps the shapes in their order;
        // undo() swaps them back.
        m_cleared.swap(m_drawing.m_shapes);
        m_drawing.repaintKept(m_area);
    }

    void undo() override
    {
        m_drawing.m_shapes.swap(m_cleared);
        m_drawing.repaintKept(m_area);
    }

private:
    CanvasDrawing& m_drawing;
    QRect m_area; // where the cleared shapes were
    std::vector<std::shared_ptr<const CanvasShape>> m_cleared;
};

CanvasDrawing::CanvasDrawing(QSize size, QObject* parent)
    : QObject(parent)
    , m_layer(size, QImage::Format_ARGB32_Premultiplied)
{
    m_layer.fill(Qt::transparent);
    m_picture = m_layer.copy();
    connect(&m_history, &QUndoStack::canUndoChanged, this, &CanvasDrawing::reportUndoRedo);
    connect(&m_history, &QUndoStack::canRedoChanged, this, &CanvasDrawing::reportUndoRedo);
}

CanvasDrawing::~CanvasDrawing()
{
    // The history empties itself on its way out: that is no change to tell of.
    m_history.disconnect(this);
}

void CanvasDrawing::setDraft(std::shared_ptr<CanvasShape> draft)
{
    dropDraft();
    m_draft = std::move(draft);
    draftChanged();
}

void CanvasDrawing::draftChanged()
{
    if (!m_draft)
        return;
    // The old bounds count too: a box shrinking from 50 to 30 pixels wide must give back the 20 it
    // leaves.
    const QRect before = m_draftBounds;
    m_draftBounds = m_draft->bounds();
    showInPicture(before | m_draftBounds);
}

void CanvasDrawing::commitDraft()
{
    if (!m_draft)
        return;
    if (m_draft->isEmpty()) {
        dropDraft();
        return;
    }
    // The draft is gone before the push, or redo() would have it painted over its kept self,
    // darkening soft edges. Only the shape's present bounds are refreshed, so any change to it
    // must have passed through draftChanged() first.
    std::shared_ptr<const CanvasShape> shape = std::move(m_draft);
    m_draft = nullptr;
    m_draftBounds = QRect();
    m_history.push(new AddCommand(*this, std::move(shape)));
}

void CanvasDrawing::dropDraft()
{
    if (!m_draft)
        return;
    m_draft = nullptr;
    showInPicture(std::exchange(m_draftBounds, QRect()));
}

void CanvasDrawing::clear(std::unique_ptr<QUndoCommand> alongside)
{
    std::unique_ptr<QUndoCommand> step = alongside ? std::move(alongside) : std::make_unique<QUndoCommand>();
    // A child belongs to its parent step: one step undoes them all.
    if (!m_shapes.empty())
        new ClearCommand(*this, step.get());
    if (step->childCount() > 0)
        m_history.push(step.release());
}

void CanvasDrawing::pushStep(std::unique_ptr<QUndoCommand> step)
{
    m_history.push(step.release());
}

void CanvasDrawing::undo()
{
    m_history.undo();
}

void CanvasDrawing::redo()
{
    m_history.redo();
}

void CanvasDrawing::paintKept(const CanvasShape& shape)
{
    QPainter painter(&m_layer);
    painter.setRenderHints(shapeHints());
    paintShape(painter, shape);
}

void CanvasDrawing::repaintKept(const QRect& area)
{
    const QRect clip = area & m_layer.rect();
    if (clip.isEmpty())
        return;
    {
        QPainter painter(&m_layer);
        // Source writes the transparent pixels over the old ones; blended with SourceOver they
        // would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(clip, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Shapes reaching beyond the area are still painted there, and a second coat would thicken
        // their soft edges.
        painter.setClipRect(clip);
        painter.setRenderHints(shapeHints());
        for (const auto& shape : m_shapes) {
            if (shape->bounds().intersects(clip))
                paintShape(painter, *shape);
        }
    }
    showInPicture(clip);
}

void CanvasDrawing::showInPicture(const QRect& area)
{
    const QRect clip = area & m_picture.rect();
    if (clip.isEmpty())
        return;
    {
        QPainter painter(&m_picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(clip, m_layer, clip);
        // An eraser draft clears pixels of the picture only; the layer keeps them until the
        // commit.
        if (m_draft && m_draftBounds.intersects(clip)) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setClipRect(clip);
            painter.setRenderHints(shapeHints());
            paintShape(painter, *m_draft);
        }
    }
    emit changed(clip);
}

void CanvasDrawing::reportUndoRedo()
{
    // Undoing the only step flips both values and brings two signals; the first reports both, the
    // second finds nothing new.
    const bool canUndo = m_history.canUndo();
    const bool canRedo = m_history.canRedo();
    if (canUndo == m_reportedUndo && canRedo == m_reportedRedo)
        return;
    m_reportedUndo = canUndo;
    m_reportedRedo = canRedo;
    emit undoRedoChanged(canUndo, canRedo);
}
