/*
 * Lays out, paints and drags the thin window that surrounds a screen region. A change of region,
 * mode or wanted visibility goes through relayout(), which derives geometry, mask and visibility
 * from the stored state. bandRegion() and handleRects() feed the mask, the painting and the hit
 * test alike, so a click lands on what is drawn. A left press stores the handle, the region and
 * the pointer; moves compute the new region from that start, and the release ends the drag.
 * m_region is in widget pixels of the whole screen, while the band and handles count from the
 * window's corner.
 */
#include "region/RegionFrame.h"

#include "core/ColorRefs.h"
#include "core/EngineContext.h"
#include "core/OverlayWindow.h"

#include <QMouseEvent>
#include <QPainter>

using screencast::BoxHandle;
using screencast::RegionFrame;

RegionFrame::RegionFrame(Mode mode)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
            | Qt::NoDropShadowWindowHint)
    , m_mode(mode)
{
    // Showing the frame must not take the keyboard focus from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Where a compositor ignores the window's shape (XWayland), what lies
    // outside it must be see-through; set before the native window exists.
    setAttribute(Qt::WA_TranslucentBackground, CompositingRuns());
    // Without tracking, Qt sends moves only while a button is down, and the pointer shape could
    // not change on hover.
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Region"));
    KeepOnEveryDesktop(this);
}

void RegionFrame::setMode(Mode mode)
{
    m_mode = mode;
    relayout();
}

void RegionFrame::setRegion(const QRect& region)
{
    m_region = region;
    relayout();
}

// Nothing is laid out here: new bounds reach the window with the next relayout(), so set the rules
// before the region.
void RegionFrame::setDragRules(const BoxDragRules& rules)
{
    m_rules = rules;
}

void RegionFrame::setMovable(bool movable)
{
    m_movable = movable;
    relayout();
}

// Empty bounds mean no limit. A region that fills its display gets no extra room: the outer
// rectangle is then the region itself.
QRect RegionFrame::outerRect() const
{
    // Room for the band outside the region where the display has it.
    const QRect wanted = m_region.adjusted(-kBandPx, -kBandPx, kBandPx, kBandPx);
    return m_rules.bounds.isEmpty() ? wanted : wanted & m_rules.bounds;
}

QRegion RegionFrame::bandRegion() const
{
    // Example for recording: a 200x100 region at (0, 100) on a display that starts at (0, 0) has
    // the outer rectangle (0, 96), 204x108. The region sits at (0, 4) in the window, so the left
    // side has no band. While editing, the band is the window's outer 4 pixels instead, and there
    // it covers the region's own edge.
    const QRect outer(QPoint(0, 0), outerRect().size());
    if (m_mode == Mode::Editing)
        return QRegion(outer).subtracted(QRegion(outer.adjusted(kBandPx, kBandPx, -kBandPx, -kBandPx)));
    // Wherever the region reaches the display's edge there is no band at all.
    return QRegion(outer).subtracted(QRegion(m_region.translated(-outerRect().topLeft())));
}

QVector<QPair<BoxHandle, QRect>> RegionFrame::handleRects() const
{
    if (m_mode != Mode::Editing)
        return {};
    const QRect outer(QPoint(0, 0), outerRect().size());
    const int left = outer.left();
    // QRect::right() is the last column, not the edge after it: in a window 100 wide it is 99, so
    // the handle starts at 90 and covers 90 to 99.
    const int right = outer.right() + 1 - kHandlePx;
    const int top = outer.top();
    const int bottom = outer.bottom() + 1 - kHandlePx;
    const int middleX = outer.center().x() - kHandlePx / 2;
    const int middleY = outer.center().y() - kHandlePx / 2;
    const QSize size(kHandlePx, kHandlePx);
    return {
        { BoxHandle::TopLeft, QRect(QPoint(left, top), size) },
        { BoxHandle::Top, QRect(QPoint(middleX, top), size) },
        { BoxHandle::TopRight, QRect(QPoint(right, top), size) },
        { BoxHandle::Right, QRect(QPoint(right, middleY), size) },
        { BoxHandle::BottomRight, QRect(QPoint(right, bottom), size) },
        { BoxHandle::Bottom, QRect(QPoint(middleX, bottom), size) },
        { BoxHandle::BottomLeft, QRect(QPoint(left, bottom), size) },
        { BoxHandle::Left, QRect(QPoint(left, middleY), size) },
    };
}

BoxHandle RegionFrame::handleAt(const QPoint& local) const
{
    // Handles come before the band because they overlap it; the other order would turn a resize
    // into a move.
    for (const auto& handle : handleRects()) {
        if (handle.second.contains(local))
            return handle.first;
    }
    if (m_movable && bandRegion().contains(local))
        return BoxHandle::Move;
    return BoxHandle::None;
}

QRegion RegionFrame::shape() const
{
    QRegion shape = bandRegion();
    for (const auto& handle : handleRects())
        shape += handle.second;
    return shape;
}

void RegionFrame::relayout()
{
    setGeometry(outerRect());
    const QRegion drawn = shape();
    // The shape is the window: what lies outside it is neither drawn nor takes clicks.
    // An empty mask would be no mask at all, so a recording of the whole display has no frame.
    if (!drawn.isEmpty())
        setMask(drawn);
    const bool shown = m_wanted && !drawn.isEmpty();
    // The base class is called by name: the override would overwrite m_wanted with the computed
    // state and enter relayout() again.
    if (isVisible() != shown)
        QWidget::setVisible(shown);
    update();
}

// Qt's show() and hide() arrive here too. The owner's wish is kept apart from the real visibility,
// so a frame hidden for lack of a band returns once it has one.
void RegionFrame::setVisible(bool visible)
{
    m_wanted = visible;
    relayout();
}

// Read at each paint, so changed settings show with the next repaint. The corner colour stays
// invalid outside editing, where there are no handles to fill.
RegionFrame::Colors RegionFrame::colors() const
{
    const EngineSettings::Values settings = screencast::EngineSettingsNow();
    switch (m_mode) {
    case Mode::Recording:
        return { ColorFromRefOr(settings.recordBoxLineColor, QColor(220, 40, 40)),
            ColorFromRefOr(settings.recordBoxSecondColor, Qt::white), QColor() };
    case Mode::Paused:
        return { ColorFromRefOr(settings.pauseBoxLineColor, QColor(240, 180, 20)),
            ColorFromRefOr(settings.pauseBoxSecondColor, Qt::white), QColor() };
    default: {
        const QColor line = ColorFromRefOr(settings.boxLineColor, QColor(30, 140, 255));
        return { line, ColorFromRefOr(settings.boxSecondColor, Qt::white),
            ColorFromRefOr(settings.boxCornerColor, line) };
    }
    }
}

void RegionFrame::paintEvent(QPaintEvent*)
{
    const Colors c = colors();
    QPainter painter(this);
    painter.setClipRegion(bandRegion());
    painter.fillRect(rect(), c.line);
    // Dashes of the second colour along the band's middle keep it visible on any background.
    QPen dashes(c.second, 1, Qt::DashLine);
    painter.setPen(dashes);
    const int middle = kBandPx / 2;
    // drawRect() with a 1-pixel pen covers one column more than the width, hence the extra 1: a
    // window 108 wide gets its lines in columns 2 and 105, two in from either edge.
    painter.drawRect(rect().adjusted(middle, middle, -middle - 1, -middle - 1));
    // Follows the region where the display cuts the band. With only 2 pixels left of the region,
    // the line above falls inside the region and is clipped away, while this one still draws in
    // column 0.
    if (m_mode != Mode::Editing)
        painter.drawRect(m_region.translated(-geometry().topLeft()).adjusted(-middle, -middle, middle - 1, middle - 1));
    // The handles are wider than the band and would be cut by its clip.
    painter.setClipping(false);
    for (const auto& handle : handleRects()) {
        painter.fillRect(handle.second, c.corner);
        painter.setPen(c.second);
        painter.drawRect(handle.second.adjusted(0, 0, -1, -1));
    }
}

void RegionFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragHandle = handleAt(event->pos());
    if (m_dragHandle == BoxHandle::None)
        return;
    m_dragStartRegion = m_region;
    // Global, because the window itself moves during the drag and local positions would shift with
    // it.
    m_dragStartPointer = event->globalPos();
    emit dragStarted();
}

void RegionFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragHandle == BoxHandle::None) {
        setCursor(HandleCursor(handleAt(event->pos()), Qt::ArrowCursor));
        return;
    }
    // Measured from the start of the drag, not from the last step, so limits met on the way leave
    // no lasting offset from the pointer.
    const QRect dragged = DragBox(m_dragStartRegion, m_dragHandle, event->globalPos() - m_dragStartPointer, m_rules);
    if (dragged == m_region)
        return;
    setRegion(dragged);
    emit regionDragged(dragged);
}

void RegionFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_dragHandle == BoxHandle::None)
        return;
    // Cleared before the signal, so that a listener finds the drag already over.
    m_dragHandle = BoxHandle::None;
    emit dragFinished(m_region);
}
