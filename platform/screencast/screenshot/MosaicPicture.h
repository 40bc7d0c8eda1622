#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSet>

#include <memory>
#include <vector>

class QUndoCommand;

namespace screencast {

// The captured picture of a screenshot with the mosaics dragged over it. A
// mosaic changes the picture itself, not a layer above it: what is saved holds
// only the block averages there, and no eraser brings the pixels back. Each
// drag becomes one step of history that keeps just the pixels it replaced.
//
// A brush drag mosaics every block (on the grid from the picture's top-left
// corner) that its stroke touches. A box drag mosaics the box from the press to
// the pointer, both pixels included, on the same grid, so boxes and strokes
// meet without a seam; the blocks its edges cut average their pixels inside.
class MosaicPicture : public QObject {
    Q_OBJECT

public:
    // captured: any format; kept as 32-bit RGB.
    explicit MosaicPicture(const QImage& captured, QObject* parent = nullptr);
    ~MosaicPicture() override;

    const QImage& picture() const { return m_picture; }

    // A drag begins at point, in picture pixels. A drag not ended is taken back first.
    void beginBrush(const QPointF& point, double widthPx, int strength);
    void beginBox(const QPointF& corner, int strength);
    // The pointer moved while the button is held.
    void dragTo(const QPointF& point);
    bool dragging() const { return m_drag != nullptr; }
    // The drag ends: what it did, as a step of history that is done already
    // (its first redo() does nothing), or null when it changed no pixel.
    std::unique_ptr<QUndoCommand> endDrag();

    // Adds to parent a child step that brings back the captured pixels of every
    // mosaic, and undone mosaics them again. False, and no child, when there is no mosaic.
    bool addClearStep(QUndoCommand* parent);

signals:
    // The picture changed inside area.
    void changed(const QRect& area);

private:
    class Edit;
    class EditStep;
    class ClearStep;

    void brushAlong(const QPointF& from, const QPointF& to);
    void dropDrag();

    QImage m_picture;
    // The drags whose mosaics the picture shows, oldest first.
    std::vector<std::shared_ptr<Edit>> m_applied;
    std::shared_ptr<Edit> m_drag;
    bool m_dragIsBox = false;
    double m_brushWidthPx = 0.0;
    QPointF m_dragStart;
    QPointF m_dragLast;
    QSet<quint64> m_brushBlocks; // the blocks this brush drag mosaicked, by their corner
};

} // namespace screencast
