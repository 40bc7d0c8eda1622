/*
 * Works in two pixel systems: the frame's own, in which the item is drawn and dragged, and the
 * recording's, in which the record keeps margins and size. calculateRects scales a copy of the
 * record to the frame and has WaterMarkDataManage place it; in return, the mouse handlers go
 * through dragModeAt and applyDrag to updateItemRect, and writeRecord scales the result back.
 * Painting, hit tests and drags share m_backgroundRect and m_itemRect, so both must be placed
 * before a drag can start. An invalid m_backgroundRect makes the next paint place them.
 */
#include "WatermarkEditorFrame.h"

#include "Log.h"
#include "RyResourceMgr.h"
#include "WaterMarkData.h"
#include "WaterMarkDataManage.h"
#include "WatermarkPicture.h"

#include <QCursor>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

const char* const kTag = "WatermarkEditorFrame";
const char* const kPlaceTag = "onEnableUICalculationRect";

// The pointer grabs an edge from this many pixels on either side of it.
constexpr int kHitMargin = 3;
// A capture smaller than this on screen is centred in a frame of this size, so the item and its
// "OK" button still have room.
constexpr int kMinFrameWidth = 350;
constexpr int kMinFrameHeight = 250;
// The preview leaves this border around the item.
constexpr int kPreviewBorder = 30;
// Neither side of the item may shrink below this.
constexpr int kMinItemSide = 2;
// Handle side, pen width and button gap are used as they stand, in widget pixels. The button's
// width and height are multiplied by the zoom, and count only while no picture is set for it.
constexpr int kHandleSide = 5;
constexpr int kSelectionPenWidth = 2;
constexpr int kOkButtonGap = 9;
constexpr int kOkButtonWidth = 40;
constexpr int kOkButtonHeight = 30;

// size centred on centre, the odd pixel going to the right and bottom.
QRect centredRect(QPoint centre, QSize size)
{
    // Centre 10 with width 5 covers 8 to 12; with width 4 it covers 9 to 12. QRect::center() gives
    // 10 again for both, so centring on a rectangle's own centre does not shift it.
    return QRect(QPoint(centre.x() - (size.width() - 1) / 2, centre.y() - (size.height() - 1) / 2), size);
}

Qt::CursorShape cursorShape(WatermarkEditorFrame::MouseDragMode mode)
{
    // There is no default case, so a compiler that checks enum switches can point out a mode added
    // later without a cursor.
    switch (mode) {
    case WatermarkEditorFrame::DragLeft:
    case WatermarkEditorFrame::DragRight:
        return Qt::SizeHorCursor;
    case WatermarkEditorFrame::DragTop:
    case WatermarkEditorFrame::DragBottom:
        return Qt::SizeVerCursor;
    case WatermarkEditorFrame::DragTopLeft:
    case WatermarkEditorFrame::DragBottomRight:
        return Qt::SizeFDiagCursor;
    case WatermarkEditorFrame::DragTopRight:
    case WatermarkEditorFrame::DragBottomLeft:
        return Qt::SizeBDiagCursor;
    case WatermarkEditorFrame::DragMove:
        return Qt::SizeAllCursor;
    case WatermarkEditorFrame::NoDrag:
        break;
    }
    return Qt::ArrowCursor;
}

// A corner drag keeps the item's aspect ratio: the side stretched less wins and the other follows,
// with the opposite corner fixed.
QRect cornerDragged(WatermarkEditorFrame::MouseDragMode mode, const QRect& atPress, QPoint point)
{
    // Corner modes are sums of side bits, so one bit test per axis tells which edges move; the
    // other two stay where they were at the press.
    const bool left = mode & WatermarkEditorFrame::DragLeft;
    const bool top = mode & WatermarkEditorFrame::DragTop;
    // Stopping at the opposite edge keeps both sides at least one pixel long, so the rectangle
    // cannot turn inside out when the pointer crosses over.
    const int x = left ? std::min(point.x(), atPress.right()) : std::max(point.x(), atPress.left());
    const int y = top ? std::min(point.y(), atPress.bottom()) : std::max(point.y(), atPress.top());
    const qint64 pressWidth = atPress.width();
    const qint64 pressHeight = atPress.height();
    // For an item of 200x100 whose bottom right corner is pulled to 100x80, 100 * 100 is less than
    // 80 * 200, so the height becomes 100 * 100 / 200 = 50 and the result is 100x50. The products
    // are 64-bit because two int sides multiplied could overflow an int.
    qint64 width = left ? atPress.right() + 1 - x : x + 1 - atPress.left();
    qint64 height = top ? atPress.bottom() + 1 - y : y + 1 - atPress.top();
    // Ratios compared and applied in integers, so the truncation is exact.
    if (width * pressHeight < height * pressWidth)
        height = width * pressHeight / pressWidth;
    else if (height * pressWidth < width * pressHeight)
        width = height * pressWidth / pressHeight;
    QRect dragged(0, 0, int(width), int(height));
    if (left)
        dragged.moveRight(atPress.right());
    else
        dragged.moveLeft(atPress.left());
    if (top)
        dragged.moveBottom(atPress.bottom());
    else
        dragged.moveTop(atPress.top());
    return dragged;
}

// One axis of a move: the item's far edge stops one pixel inside the background's, its near edge
// at the background's.
int movedStart(int start, int end, int delta, int areaStart, int areaEnd)
{
    // An item that already touches the far edge would otherwise be pulled back one pixel by a
    // press without movement.
    if (delta == 0)
        return start;
    // In an area from 0 to 99, an item from 10 to 29 moved by 100 would end past the area, so it
    // is shifted by 99 - 29 - 1 = 69 and covers 79 to 98. An item longer than the area gets a
    // start before the area here, and the line below brings it back to the near edge.
    const int moved = end + 1 + delta <= areaEnd ? start + delta : start + (areaEnd - end - 1);
    return std::max(moved, areaStart);
}

} // namespace

WatermarkEditorFrame::WatermarkEditorFrame(QWidget* parent)
    : QFrame(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and neither the hover
    // outline nor the cursor shapes would appear.
    setMouseTracking(true);
}

void WatermarkEditorFrame::setBackGroundImg(QString path, QRect rect)
{
    if (!QFile::exists(path)) {
        Log(kTag, 2, "capture %s does not exist", qUtf8Printable(path));
        return;
    }
    const QImage capture(path);
    // Taken before any scaling: getBackgroundScale() compares this width with that of the scaled
    // picture. An unreadable file gives an empty size, which hasBackground() rejects.
    m_captureSize = capture.size();
    if (!capture.isNull() && capture.width() != rect.width())
        m_imgBackGround = capture.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    else
        m_imgBackGround = capture;
    if (!m_imgBackGround.isNull()) {
        const double zoom = RyResourceMgr::getZoomDPI();
        // With a zoom of 1.5 the minimum width is 525, so a capture 400 pixels wide is centred
        // with room on both sides. An unreadable capture leaves the frame's size as it was.
        setFixedSize(std::max(m_imgBackGround.width(), int(kMinFrameWidth * zoom)),
            std::max(m_imgBackGround.height(), int(kMinFrameHeight * zoom)));
    } else {
        Log(kTag, 2, "capture %s cannot be read", qUtf8Printable(path));
    }
    // The pixels are in memory by now, so the file is no longer needed; it goes even when it could
    // not be read.
    if (!QFile::remove(path))
        Log(kTag, 2, "capture %s cannot be removed", qUtf8Printable(path));
    // Placed anew at the next paint.
    m_backgroundRect = QRect();
    update();
}

void WatermarkEditorFrame::onSetMaterialInfo(QString path, WaterMarkData* data)
{
    m_effectsApplied = false;
    // Set before the path is looked at, so data becomes the edited record even when the path is
    // empty or the picture does not load.
    m_record = data;
    if (path.isEmpty()) {
        m_itemImage = QImage();
        m_orgItemImage = QImage();
        update();
        return;
    }
    // Read as the recording reads it: a picture larger than a recording needs is read scaled down.
    const QImage picture = WatermarkPicture::read(path).picture;
    if (picture.isNull())
        return;
    m_itemImage = picture;
    m_orgItemImage = picture;
    reportItemSize(picture.size());
    scheduleCalculationRect();
}

void WatermarkEditorFrame::onSetMaterialInfo(QImage image, WaterMarkData* data)
{
    m_effectsApplied = false;
    m_record = data;
    m_itemImage = image;
    m_orgItemImage = image;
    reportItemSize(image.size());
    scheduleCalculationRect();
}

void WatermarkEditorFrame::setItemThumbDraw(QImage image)
{
    // Only the shown picture is replaced. m_orgItemImage keeps the one without effects, so that
    // effects can be applied again from the original.
    m_effectsApplied = true;
    m_itemImage = image;
    // A record of fixed size keeps its size whatever the effects add to the picture.
    if (m_record && (m_record->m_ItemSize.width() < 0 || m_record->m_ItemSize.height() < 0)) {
        emit itemSizeLoaded(m_record->m_bPic, image.width(), image.height());
        scheduleCalculationRect();
    }
    update();
}

void WatermarkEditorFrame::setDrawBtnOk(bool draw)
{
    m_drawBtnOk = draw;
    update();
}

void WatermarkEditorFrame::disEnableRectItem()
{
    // Nothing in this class clears the flag again. calculateRects() is what turns it into the
    // centred preview layout, and update() alone does not run that once the background is placed.
    m_displayOnly = true;
    setMouseTracking(false);
    unsetCursor();
    update();
}

double WatermarkEditorFrame::getBackgroundScale() const
{
    // Also guards the divisions below: past this point neither the shown width nor the capture's
    // sides are zero.
    if (!hasBackground())
        return 1.0;
    const int captureWidth = m_captureSize.width();
    const int captureHeight = m_captureSize.height();
    // A capture 1920 pixels wide shown 960 wide gives 2.0: each editor pixel stands for two of the
    // capture.
    const double onScreen
        = captureWidth != m_imgBackGround.width() ? double(captureWidth) / m_imgBackGround.width() : 1.0;
    // The recording places its watermark in a reduced frame above 3840x2160: the editor writes in
    // that frame's pixels. Its bound side gives the exact ratio, the other one a truncated one.
    const QRect placed = WaterMarkDataManage::placementFrame(m_captureSize);
    const double reduction = std::max(double(placed.width()) / captureWidth, double(placed.height()) / captureHeight);
    return onScreen * reduction;
}

int WatermarkEditorFrame::calculationMargin(int value, bool toRecording) const
{
    if (value == -1)
        return -1;
    const double scale = getBackgroundScale();
    // The fraction is cut off, so a round trip can lose a pixel: at a scale of 1.5, 100 recording
    // pixels become 66 on screen, and 66 become 99 again.
    return int(toRecording ? value * scale : value / scale);
}

void WatermarkEditorFrame::onCalculationRect()
{
    // Rebuilds both rectangles from current state alone, so calling it repeatedly does no harm.
    // The repaint is asked for here and not in calculateRects(), which paintEvent() also calls.
    calculateRects();
    update();
}

void WatermarkEditorFrame::calculateRects()
{
    const QPoint frameCentre((width() - 1) / 2, (height() - 1) / 2);
    m_backgroundRect = m_imgBackGround.isNull() ? rect() : centredRect(frameCentre, m_imgBackGround.size());
    if (m_displayOnly) {
        // The border is taken once from each dimension, so half of it shows on either side: at
        // zoom 1, a frame 350 wide gives an item 320 wide with 15 pixels left and right.
        const double border = kPreviewBorder * RyResourceMgr::getZoomDPI();
        m_itemRect = centredRect(m_backgroundRect.center(), QSize(int(width() - border), int(height() - border)));
    } else {
        m_itemRect = itemRectFromRecord();
    }
}

QRect WatermarkEditorFrame::itemRectFromRecord() const
{
    if (!m_record)
        return QRect();
    // A copy, because the conversion to editor pixels must not reach the record: its values would
    // be overwritten with scaled and truncated ones at every layout.
    WaterMarkData placed = *m_record;
    QList<int>& margins = placed.m_lstMargin;
    if (margins.size() == 4) {
        for (int& margin : margins)
            margin = calculationMargin(margin, false);
        placed.m_ItemSize = QSize(
            calculationMargin(placed.m_ItemSize.width(), false), calculationMargin(placed.m_ItemSize.height(), false));
        Log(kPlaceTag, 1, "%d,%d,%d,%d", margins.at(0), margins.at(1), margins.at(2), margins.at(3));
    }
    // A picture without a fixed size takes its own size in the recording, so on screen it is
    // shown reduced like the capture.
    const QSize picture(calculationMargin(m_itemImage.width(), false), calculationMargin(m_itemImage.height(), false));
    // The manager measures from the origin, as a recording's frame is; the background may be
    // centred away from the frame's origin.
    const QRect inBackground
        = WaterMarkDataManage::onCalculationRect(QRect(QPoint(0, 0), m_backgroundRect.size()), picture, &placed);
    return inBackground.translated(m_backgroundRect.topLeft());
}

bool WatermarkEditorFrame::hasBackground() const
{
    // Both are needed: the imgBackGround property can set the picture without going through
    // setBackGroundImg(), and then no capture size is known.
    return !m_imgBackGround.isNull() && !m_captureSize.isEmpty();
}

bool WatermarkEditorFrame::canEditItem() const
{
    return m_record && hasBackground() && !m_itemImage.isNull() && m_itemRect.isValid();
}

void WatermarkEditorFrame::reportItemSize(QSize imageSize)
{
    if (!m_record)
        return;
    const QSize fixed = m_record->m_ItemSize;
    // A single negative side makes the size free, and the picture's own size is reported for both
    // sides.
    const QSize size = fixed.width() >= 0 && fixed.height() >= 0 ? fixed : imageSize;
    emit itemSizeLoaded(m_record->m_bPic, size.width(), size.height());
}

void WatermarkEditorFrame::scheduleCalculationRect()
{
    // The timer is bound to this frame, so Qt drops the call if the frame is destroyed first.
    QTimer::singleShot(1, this, &WatermarkEditorFrame::onCalculationRect);
}

bool WatermarkEditorFrame::isInMaterialRect(const QRect& rect, const QPoint& point) const
{
    // Validity is checked before widening: an empty rectangle at the origin would grow to cover -3
    // to 2 and catch the pointer there.
    return rect.isValid() && rect.adjusted(-kHitMargin, -kHitMargin, kHitMargin, kHitMargin).contains(point);
}

WatermarkEditorFrame::MouseDragMode WatermarkEditorFrame::dragModeAt(const QPoint& point) const
{
    const QRect& item = m_itemRect;
    if (!isInMaterialRect(item, point))
        return NoDrag;
    // With the left edge at 100, x from 97 to 103 grabs it.
    const bool nearLeft = std::abs(point.x() - item.left()) <= kHitMargin;
    const bool nearRight = std::abs(point.x() - item.right()) <= kHitMargin;
    const bool nearTop = std::abs(point.y() - item.top()) <= kHitMargin;
    const bool nearBottom = std::abs(point.y() - item.bottom()) <= kHitMargin;
    // Corners come before sides, since a point near a corner is near two edges. On an item so
    // small that opposite edges are both in reach, left wins over right and top over bottom.
    if (nearLeft && nearTop)
        return DragTopLeft;
    if (nearLeft && nearBottom)
        return DragBottomLeft;
    if (nearRight && nearTop)
        return DragTopRight;
    if (nearRight && nearBottom)
        return DragBottomRight;
    const bool betweenTopAndBottom = point.y() > item.top() && point.y() < item.bottom();
    const bool betweenLeftAndRight = point.x() > item.left() && point.x() < item.right();
    if (nearLeft && betweenTopAndBottom)
        return DragLeft;
    if (nearRight && betweenTopAndBottom)
        return DragRight;
    if (nearTop && betweenLeftAndRight)
        return DragTop;
    if (nearBottom && betweenLeftAndRight)
        return DragBottom;
    return DragMove;
}

void WatermarkEditorFrame::mousePressEvent(QMouseEvent* event)
{
    if (m_displayOnly) {
        QFrame::mousePressEvent(event);
        return;
    }
    const QPoint point = event->pos();
    const bool leftButton = event->button() == Qt::LeftButton;
    m_selected = false;
    if (leftButton && canEditItem() && isInMaterialRect(m_itemRect, point)) {
        m_selected = true;
        m_pointerState = PointerState::Pressed;
        m_dragMode = dragModeAt(point);
        // Every step of the drag is worked out from this rectangle and not from the last one, so
        // rounding and clamping do not add up and the item follows when the pointer comes back.
        m_itemRectAtPress = m_itemRect;
        m_pressPoint = event->localPos();
        setCursor(cursorShape(m_dragMode));
    } else {
        QFrame::mousePressEvent(event);
        m_pointerState = PointerState::Idle;
    }
    update();
    // Emitted last, when the frame's own state is settled, as the receiver may close the editor.
    // The button lies farther from the item than the hit margin, so pressing it also drops the
    // selection.
    if (leftButton && isOkButtonShown() && okButtonRect().contains(point))
        emit sgAcceptDlg();
}

void WatermarkEditorFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (m_displayOnly) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->pos();
    // A drag goes on wherever the pointer is, even off the item; only a release ends it.
    if (m_pointerState == PointerState::Pressed || m_pointerState == PointerState::Dragging) {
        m_pointerState = PointerState::Dragging;
        if (m_dragMode != NoDrag)
            applyDrag(point);
    } else if (canEditItem() && isInMaterialRect(m_itemRect, point)) {
        setCursor(cursorShape(dragModeAt(point)));
        m_pointerState = PointerState::Hover;
    } else {
        setCursor(Qt::ArrowCursor);
        m_pointerState = PointerState::Idle;
    }
    update();
}

void WatermarkEditorFrame::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_displayOnly) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pointerState = PointerState::Released;
    if (m_dragMode != NoDrag) {
        // The release may be at a point no move event reported, so it is applied too, and before
        // the mode is cleared because applyDrag() switches on it.
        applyDrag(event->pos());
        m_dragMode = NoDrag;
        unsetCursor();
    }
    update();
}

void WatermarkEditorFrame::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    if (m_displayOnly || m_pointerState == PointerState::Pressed || m_pointerState == PointerState::Dragging)
        return;
    // The hit margin can reach past the frame's edge, so the pointer may have left the frame and
    // still count as over the item.
    if (!isInMaterialRect(m_itemRect, mapFromGlobal(QCursor::pos()))) {
        m_pointerState = PointerState::Idle;
        update();
    }
}

void WatermarkEditorFrame::applyDrag(const QPoint& point)
{
    const QRect& area = m_backgroundRect;
    // std::clamp needs a lower bound no greater than the upper one, so the background must be
    // placed before a drag.
    const QPoint clamped(
        std::clamp(point.x(), area.left(), area.right()), std::clamp(point.y(), area.top(), area.bottom()));
    const QRect& atPress = m_itemRectAtPress;
    QRect dragged = atPress;
    // A dragged side goes to the pointer itself, not by the distance moved: a left edge at 100
    // grabbed at 98 moves to 98. It stops at the opposite edge.
    switch (m_dragMode) {
    case DragLeft:
        dragged.setLeft(std::min(clamped.x(), atPress.right()));
        break;
    case DragTop:
        dragged.setTop(std::min(clamped.y(), atPress.bottom()));
        break;
    case DragRight:
        dragged.setRight(std::max(clamped.x(), atPress.left()));
        break;
    case DragBottom:
        dragged.setBottom(std::max(clamped.y(), atPress.top()));
        break;
    case DragTopLeft:
    case DragTopRight:
    case DragBottomLeft:
    case DragBottomRight:
        dragged = cornerDragged(m_dragMode, atPress, clamped);
        break;
    case DragMove:
        dragged.moveTo(
            movedStart(atPress.left(), atPress.right(), int(clamped.x() - m_pressPoint.x()), area.left(), area.right()),
            movedStart(
                atPress.top(), atPress.bottom(), int(clamped.y() - m_pressPoint.y()), area.top(), area.bottom()));
        break;
    case NoDrag:
        return;
    }
    // An unchanged rectangle must not be written: that would turn a free size into a fixed one and
    // truncate the margins again.
    if (dragged != m_itemRect)
        updateItemRect(dragged);
}

void WatermarkEditorFrame::updateItemRect(const QRect& rect)
{
    const double smallest = kMinItemSide * RyResourceMgr::getZoomDPI();
    // A rectangle that is too small is refused whole, and the item stays at the last accepted one.
    if (rect.width() < smallest || rect.height() < smallest)
        return;
    m_itemRect = rect;
    writeRecord();
    update();
}

void WatermarkEditorFrame::writeRecord()
{
    // Without a capture there is no telling what a pixel here is in the recording.
    if (!m_record || !hasBackground())
        return;
    const QRect& area = m_backgroundRect;
    const QRect& item = m_itemRect;
    // The side nearer to the item's centre anchors it; a centred item leaves both sides free.
    int top = -1;
    // With the background from 0 to 999 and the item from 700 to 899, the centres are 499 and 799,
    // so right becomes 100 and left stays -1; at a scale of 2, 200 is written.
    int right = -1;
    int bottom = -1;
    int left = -1;
    if (item.center().x() < area.center().x())
        left = item.left() - area.left();
    else if (item.center().x() > area.center().x())
        right = area.right() - item.right();
    if (item.center().y() < area.center().y())
        top = item.top() - area.top();
    else if (item.center().y() > area.center().y())
        bottom = area.bottom() - item.bottom();
    // The order is top, right, bottom, left.
    m_record->m_lstMargin = { calculationMargin(top, true), calculationMargin(right, true),
        calculationMargin(bottom, true), calculationMargin(left, true) };
    // Both sides are now zero or more, so a picture that had a free size is of fixed size from the
    // first accepted drag on.
    m_record->m_ItemSize = QSize(calculationMargin(item.width(), true), calculationMargin(item.height(), true));
}

void WatermarkEditorFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // Holds at the first paint and after a new capture, when the frame has its final size to
    // centre in.
    if (!m_backgroundRect.isValid())
        calculateRects();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_imgBackGround.isNull())
        painter.drawImage(m_backgroundRect, m_imgBackGround);
    if (!m_itemImage.isNull() && m_itemRect.isValid())
        painter.drawImage(m_itemRect, m_itemImage);
    if (m_displayOnly)
        return;
    // Selection wins over hover, so a selected item keeps its pressed colour while the pointer
    // passes over it.
    if (m_selected)
        paintSelection(painter, m_colorPressState);
    else if (m_pointerState == PointerState::Hover)
        paintSelection(painter, m_colorHoveState);
    if (isOkButtonShown())
        paintOkButton(painter);
}

void WatermarkEditorFrame::paintSelection(QPainter& painter, const QColor& colour) const
{
    const QRect& item = m_itemRect;
    if (!item.isValid())
        return;
    painter.save();
    painter.setPen(QPen(colour, kSelectionPenWidth, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(item);
    const QPoint centre = item.center();
    const QPoint handleCentres[] = { item.topLeft(), QPoint(centre.x(), item.top()), item.topRight(),
        QPoint(item.right(), centre.y()), item.bottomRight(), QPoint(centre.x(), item.bottom()), item.bottomLeft(),
        QPoint(item.left(), centre.y()) };
    // Five pixels centred on the outline reach two to either side.
    for (const QPoint& handleCentre : handleCentres)
        painter.fillRect(centredRect(handleCentre, QSize(kHandleSide, kHandleSide)), colour);
    painter.restore();
}

bool WatermarkEditorFrame::isOkButtonShown() const
{
    // The button goes with the item; without one, Escape closes.
    return m_drawBtnOk && m_itemRect.isValid();
}

// Used for painting as well as for the press test, so the area that reacts is the one drawn.
QRect WatermarkEditorFrame::okButtonRect() const
{
    const double zoom = RyResourceMgr::getZoomDPI();
    // A picture sets the button's size as it is, without the zoom.
    const QSize size = m_imgBtnOKThumb.isNull() ? QSize(int(kOkButtonWidth * zoom), int(kOkButtonHeight * zoom))
                                                : m_imgBtnOKThumb.size();
    // Below the item, or above it where the frame ends too soon.
    const int centreY = height() < m_itemRect.bottom() + kOkButtonGap + size.height()
        ? m_itemRect.top() - kOkButtonGap - size.height() / 2
        : m_itemRect.bottom() + kOkButtonGap + size.height() / 2;
    return centredRect(QPoint(m_itemRect.center().x(), centreY), size);
}

void WatermarkEditorFrame::paintOkButton(QPainter& painter) const
{
    const QRect button = okButtonRect();
    const QImage& picture = m_pointerState == PointerState::Pressed && !m_imgBtnOKHoveThumb.isNull()
        ? m_imgBtnOKHoveThumb
        : m_imgBtnOKThumb;
    painter.save();
    if (!picture.isNull()) {
        painter.drawImage(button, picture);
    } else {
        painter.setPen(QPen(m_colorPressState, 1));
        painter.setBrush(Qt::NoBrush);
        // drawRect() with a one-pixel pen draws one pixel beyond the given size, so it is reduced
        // to keep the outline inside the button.
        painter.drawRect(button.adjusted(0, 0, -1, -1));
    }
    QFont font = this->font();
    // Qt accepts only positive point sizes; with zero or less the widget's own font size stays.
    if (m_btnOKFontSize > 0)
        font.setPointSize(m_btnOKFontSize);
    painter.setFont(font);
    painter.setPen(m_btnOKColor);
    painter.drawText(button, Qt::AlignCenter, tr("OK"));
    painter.restore();
}
