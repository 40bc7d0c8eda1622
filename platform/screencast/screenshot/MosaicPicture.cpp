#include "screenshot/MosaicPicture.h"

#include "screenshot/Mosaic.h"

#include <QUndoCommand>
#include <QtMath>

#include <algorithm>
#include <cstring>

using screencast::MosaicPicture;

namespace {

quint64 blockKey(const QRect& block)
{
    return (quint64(quint32(block.top())) << 32) | quint32(block.left());
}

// The pixels from the press to the pointer, both included; nothing while they are one pixel.
QRect boxBetween(const QPointF& a, const QPointF& b)
{
    const QPoint first(qFloor(a.x()), qFloor(a.y()));
    const QPoint second(qFloor(b.x()), qFloor(b.y()));
    if (first == second)
        return QRect();
    return QRect(first, second).normalized();
}

} // namespace

// The areas one drag mosaicked, in order, and the pixels each replaced: all a
// step needs to take the drag back and, from the pixels it brought back, do it again.
class MosaicPicture::Edit {
public:
    explicit Edit(int strength)
        : m_strength(strength)
    {
    }

    int strength() const { return m_strength; }
    QRect bounds() const { return m_bounds; }
    bool isEmpty() const { return m_areas.empty(); }

    // Keeps the pixels of area (clipped to the picture), then mosaics it. Areas
    // of one edit never overlap, so each keeps the captured pixels.
    void add(QImage& picture, const QRect& area)
    {
        const QRect clipped = area & picture.rect();
        if (clipped.isEmpty())
            return;
        const size_t rowPixels = size_t(clipped.width());
        const size_t at = m_replaced.size();
        m_replaced.resize(at + rowPixels * size_t(clipped.height()));
        for (int y = 0; y < clipped.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(clipped.top() + y));
            std::memcpy(&m_replaced[at + size_t(y) * rowPixels], row + clipped.left(), rowPixels * sizeof(QRgb));
        }
        m_areas.push_back(clipped);
        m_bounds |= clipped;
        Mosaic(picture, clipped, m_strength);
    }

    // Mosaics every area again, as when they were added.
    void apply(QImage& picture) const
    {
        for (const QRect& area : m_areas)
            Mosaic(picture, area, m_strength);
    }

    // Puts the replaced pixels back, the last area first.
    void revert(QImage& picture) const
    {
        size_t end = m_replaced.size();
        for (auto area = m_areas.rbegin(); area != m_areas.rend(); ++area) {
            const size_t rowPixels = size_t(area->width());
            end -= rowPixels * size_t(area->height());
            for (int y = 0; y < area->height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(picture.scanLine(area->top() + y));
                std::memcpy(row + area->left(), &m_replaced[end + size_t(y) * rowPixels], rowPixels * sizeof(QRgb));
            }
        }
    }

    // Reverts, and forgets every area.
    void takeBack(QImage& picture)
    {
        revert(picture);
        m_areas.clear();
        m_replaced.clear();
        m_bounds = QRect();
    }

private:
    const int m_strength;
    std::vector<QRect> m_areas;
    std::vector<QRgb> m_replaced;
    QRect m_bounds;
};

// One drag's mosaic, done while the pointer moved.
class MosaicPicture::EditStep final : public QUndoCommand {
public:
    EditStep(MosaicPicture& owner, std::shared_ptr<Edit> edit)
        : m_owner(owner)
        , m_edit(std::move(edit))
    {
    }

    void redo() override
    {
        if (!std::exchange(m_firstRedo, false))
            m_edit->apply(m_owner.m_picture);
        m_owner.m_applied.push_back(m_edit);
        emit m_owner.changed(m_edit->bounds());
    }

    void undo() override
    {
        m_edit->revert(m_owner.m_picture);
        m_owner.m_applied.pop_back();
        emit m_owner.changed(m_edit->bounds());
    }

private:
    MosaicPicture& m_owner;
    const std::shared_ptr<Edit> m_edit;
    bool m_firstRedo = true;
};

// Takes every mosaic away; undone, they all come back.
class MosaicPicture::ClearStep final : public QUndoCommand {
public:
    ClearStep(MosaicPicture& owner, QUndoCommand* parent)
        : QUndoCommand(parent)
        , m_owner(owner)
    {
        for (const auto& edit : owner.m_applied)
            m_area |= edit->bounds();
    }

    void redo() override
    {
        m_cleared.swap(m_owner.m_applied);
        for (auto edit = m_cleared.rbegin(); edit != m_cleared.rend(); ++edit)
            (*edit)->revert(m_owner.m_picture);
        emit m_owner.changed(m_area);
    }

    void undo() override
    {
        for (const auto& edit : m_cleared)
            edit->apply(m_owner.m_picture);
        m_owner.m_applied.swap(m_cleared);
        emit m_owner.changed(m_area);
    }

private:
    MosaicPicture& m_owner;
    QRect m_area; // where the mosaics were
    std::vector<std::shared_ptr<Edit>> m_cleared;
};

MosaicPicture::MosaicPicture(const QImage& captured, QObject* parent)
    : QObject(parent)
    , m_picture(captured.convertToFormat(QImage::Format_RGB32))
{
}

MosaicPicture::~MosaicPicture() = default;

void MosaicPicture::beginBrush(const QPointF& point, double widthPx, int strength)
{
    dropDrag();
    m_drag = std::make_shared<Edit>(strength);
    m_dragIsBox = false;
    m_brushWidthPx = widthPx;
    m_dragStart = m_dragLast = point;
    m_brushBlocks.clear();
    brushAlong(point, point);
}

void MosaicPicture::beginBox(const QPointF& corner, int strength)
{
    dropDrag();
    m_drag = std::make_shared<Edit>(strength);
    m_dragIsBox = true;
    m_dragStart = m_dragLast = corner;
}

void MosaicPicture::dragTo(const QPointF& point)
{
    if (!m_drag || point == m_dragLast)
        return;
    if (m_dragIsBox) {
        // The box shown so far goes, the new one comes: the step keeps only the last box's pixels.
        const QRect before = m_drag->bounds();
        m_drag->takeBack(m_picture);
        m_drag->add(m_picture, boxBetween(m_dragStart, point));
        emit changed(before | m_drag->bounds());
    } else {
        brushAlong(m_dragLast, point);
    }
    m_dragLast = point;
}

void MosaicPicture::brushAlong(const QPointF& from, const QPointF& to)
{
    QRect area;
    const int blockPx = MosaicBlockPx(m_drag->strength());
    for (const QRect& block : MosaicBlocksAlong(QLineF(from, to), m_brushWidthPx, blockPx)) {
        if (!block.intersects(m_picture.rect()) || m_brushBlocks.contains(blockKey(block)))
            continue;
        m_brushBlocks.insert(blockKey(block));
        m_drag->add(m_picture, block);
        area |= block;
    }
    if (!area.isEmpty())
        emit changed(area & m_picture.rect());
}

void MosaicPicture::dropDrag()
{
    if (!m_drag)
        return;
    const QRect area = m_drag->bounds();
    m_drag->takeBack(m_picture);
    m_drag = nullptr;
    m_brushBlocks.clear();
    emit changed(area);
}

std::unique_ptr<QUndoCommand> MosaicPicture::endDrag()
{
    const std::shared_ptr<Edit> edit = std::move(m_drag);
    m_drag = nullptr;
    m_brushBlocks.clear();
    if (!edit || edit->isEmpty())
        return nullptr;
    return std::make_unique<EditStep>(*this, edit);
}

bool MosaicPicture::addClearStep(QUndoCommand* parent)
{
    if (m_applied.empty())
        return false;
    // The parent step owns it.
    new ClearStep(*this, parent);
    return true;
}
