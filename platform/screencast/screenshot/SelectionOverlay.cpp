#include "screenshot/SelectionOverlay.h"

#include "core/ColorRefs.h"
#include "core/EngineContext.h"
#include "screenshot/ScreenshotCanvas.h"
#include "screenshot/ZoomTipText.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

using screencast::SelectionOverlay;

namespace {

// A press that moves less than this is a click, not a rubber band.
constexpr int kClickSlopPx = 3;
constexpr int kHandlePx = 8;
// The zoom tip magnifies a square of the picture this wide by kZoomFactor.
constexpr int kZoomSourcePx = 25;
constexpr int kZoomFactor = 4;
constexpr int kZoomOffsetPx = 20;
const QColor kDimming(0, 0, 0, 110);

QColor boxLineColor()
{
    return screencast::ColorFromRefOr(screencast::EngineSettingsNow().boxLineColor, QColor(30, 140, 255));
}

QVector<QRect> handleSquares(const QRect& box)
{
    const int half = kHandlePx / 2;
    const QSize size(kHandlePx, kHandlePx);
    QVector<QRect> squares;
    for (int x : { box.left(), box.center().x(), box.right() }) {
        for (int y : { box.top(), box.center().y(), box.bottom() }) {
            if (x != box.center().x() || y != box.center().y())
                squares.append(QRect(QPoint(x - half, y - half), size));
        }
    }
    return squares;
}

} // namespace

SelectionOverlay::SelectionOverlay(Setup setup)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , m_setup(std::move(setup))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(m_setup.selectable ? Qt::CrossCursor : Qt::ForbiddenCursor);
    setWindowTitle(QStringLiteral("Selection"));
    if (m_setup.screen)
        setGeometry(m_setup.screen->geometry());
}

void SelectionOverlay::setSelection(const QRect& selection)
{
    m_selection = selection & rect();
    enterSelected();
    update();
}

void SelectionOverlay::clearSelection()
{
    m_selection = QRect();
    m_state = State::Choosing;
    if (isVisible())
        grabKeyboard();
    update();
}

void SelectionOverlay::enterSelected()
{
    m_state = State::Selected;
    // The program shows its own windows beside a selection, and they need keys.
    releaseKeyboard();
    updateCursor();
}

const QImage& SelectionOverlay::picture() const
{
    return m_canvas ? m_canvas->picture() : m_setup.picture;
}

double SelectionOverlay::pictureScale() const
{
    return double(picture().width()) / std::max(1, width());
}

void SelectionOverlay::attachCanvas(ScreenshotCanvas* canvas)
{
    // Its scale is read while the overlay still holds the picture.
    m_canvas = canvas;
    m_setup.picture = QImage();
    connect(canvas, &ScreenshotCanvas::changed, this, &SelectionOverlay::showCanvasChange);
    connect(canvas, &ScreenshotCanvas::typingChanged, this, &SelectionOverlay::typingChanged);
    connect(canvas, &ScreenshotCanvas::toolChanged, this, &SelectionOverlay::toolChanged);
    update();
}

bool SelectionOverlay::toolActive() const
{
    return m_canvas && m_canvas->draws();
}

QPointF SelectionOverlay::toPicture(const QPointF& point) const
{
    return point * pictureScale();
}

void SelectionOverlay::showCanvasChange(const QRect& pictureArea)
{
    const double scale = pictureScale();
    const QRectF area(
        pictureArea.x() / scale, pictureArea.y() / scale, pictureArea.width() / scale, pictureArea.height() / scale);
    // One pixel more: a scaled picture's pixels blend into their neighbours.
    update(area.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void SelectionOverlay::typingChanged(bool typing)
{
    // Keys go to the window with the input focus: the overlay takes it while a
    // text is typed, from whichever of the program's windows had it.
    if (typing) {
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
}

void SelectionOverlay::toolChanged()
{
    // The handles show only while no tool draws.
    updateCursor();
    update();
}

void SelectionOverlay::updateCursor()
{
    if (!m_setup.selectable || (m_state != State::Selected && m_state != State::Drawing))
        return;
    if (toolActive())
        setCursor(m_selection.contains(m_pointer) ? Qt::CrossCursor : Qt::ArrowCursor);
    else
        setCursor(HandleCursor(HandleAt(m_selection, m_pointer, kHandlePx / 2), Qt::CrossCursor));
}

void SelectionOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_setup.selectable)
        return;
    // A window the window manager does not manage gets no focus of its own: take
    // the keyboard once the window is on screen, so Escape reaches it.
    QTimer::singleShot(0, this, [this] {
        activateWindow();
        if (m_state == State::Choosing || m_state == State::Dragging)
            grabKeyboard();
    });
}

QRect SelectionOverlay::windowAt(const QPoint& point) const
{
    for (const QRect& window : m_setup.windows) {
        if (window.contains(point))
            return window;
    }
    return QRect();
}

QRect SelectionOverlay::highlighted() const
{
    if (m_state == State::Choosing)
        return m_setup.selectable && underMouse() ? windowAt(m_pointer) : QRect();
    return m_selection;
}

QString SelectionOverlay::zoomTipText() const
{
    const QString format = screencast::EngineSettingsNow().zoomTipsFormat;
    const QRect shown = highlighted();
    const CRect area = m_setup.toDisplay(shown.isEmpty() ? QRect(m_pointer, QSize(0, 0)) : shown);
    return FormatZoomTip(
        format, int(area.right - area.left), int(area.bottom - area.top), int(area.left), int(area.top));
}

void SelectionOverlay::paintZoomTip(QPainter& painter) const
{
    // The picture may have more pixels than the widget on a scaled display.
    const double scale = pictureScale();
    const QPoint source(int(m_pointer.x() * scale), int(m_pointer.y() * scale));
    const QRect sourceRect(source - QPoint(kZoomSourcePx / 2, kZoomSourcePx / 2), QSize(kZoomSourcePx, kZoomSourcePx));
    const int zoomPx = kZoomSourcePx * kZoomFactor;

    const QString text = zoomTipText();
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect textBounds
        = metrics.boundingRect(QRect(0, 0, zoomPx * 2, zoomPx), Qt::AlignLeft | Qt::TextWordWrap, text);
    const QSize tipSize(std::max(zoomPx, textBounds.width() + 8), zoomPx + textBounds.height() + 8);
    // Beside the pointer, flipped to the other side near the display's right or bottom edge.
    QPoint at = m_pointer + QPoint(kZoomOffsetPx, kZoomOffsetPx);
    if (at.x() + tipSize.width() > width())
        at.setX(m_pointer.x() - kZoomOffsetPx - tipSize.width());
    if (at.y() + tipSize.height() > height())
        at.setY(m_pointer.y() - kZoomOffsetPx - tipSize.height());

    const QRect zoomRect(at, QSize(zoomPx, zoomPx));
    painter.fillRect(QRect(at, tipSize), QColor(0, 0, 0, 200));
    QImage magnified(kZoomSourcePx, kZoomSourcePx, QImage::Format_RGB32);
    magnified.fill(Qt::black);
    QPainter(&magnified).drawImage(QPoint(0, 0), picture(), sourceRect);
    painter.drawImage(zoomRect, magnified);
    painter.setPen(QPen(boxLineColor(), 1));
    painter.drawLine(zoomRect.center().x(), zoomRect.top(), zoomRect.center().x(), zoomRect.bottom());
    painter.drawLine(zoomRect.left(), zoomRect.center().y(), zoomRect.right(), zoomRect.center().y());
    painter.setPen(Qt::white);
    painter.drawRect(zoomRect.adjusted(0, 0, -1, -1));
    painter.drawText(QRect(at + QPoint(4, zoomPx + 4), textBounds.size()), Qt::AlignLeft | Qt::TextWordWrap, text);
}

void SelectionOverlay::drawScaled(QPainter& painter, const QImage& image, const QRect& area) const
{
    const double scale = pictureScale();
    painter.drawImage(
        QRectF(area), image, QRectF(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale));
}

void SelectionOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    drawScaled(painter, picture(), dirty);
    const QRect shown = highlighted();
    // The drawing covers the whole display but shows only inside the selection.
    if (m_canvas && shown.intersects(dirty))
        drawScaled(painter, m_canvas->drawing().picture(), shown & dirty);
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(shown)));
    painter.fillRect(rect(), kDimming);
    painter.setClipping(false);
    if (!m_setup.selectable)
        return;
    if (!shown.isEmpty()) {
        painter.setPen(QPen(boxLineColor(), 1));
        painter.drawRect(shown.adjusted(0, 0, -1, -1));
    }
    if ((m_state == State::Selected && !toolActive()) || m_state == State::Adjusting) {
        for (const QRect& square : handleSquares(m_selection)) {
            painter.fillRect(square, boxLineColor());
            painter.setPen(Qt::white);
            painter.drawRect(square.adjusted(0, 0, -1, -1));
        }
    }
    if (m_state != State::Selected && m_state != State::Drawing && underMouse())
        paintZoomTip(painter);
}

void SelectionOverlay::mousePressEvent(QMouseEvent* event)
{
    if (!m_setup.selectable)
        return;
    // The program's windows may have had the keys: Escape must reach the overlay again.
    activateWindow();
    if (event->button() != Qt::LeftButton)
        return;
    m_pointer = event->pos();
    m_pressPoint = event->pos();
    if (m_state == State::Choosing) {
        m_state = State::Dragging;
        m_selection = QRect();
    } else if (m_state == State::Selected && toolActive()) {
        if (!m_selection.contains(event->pos()))
            return;
        m_state = State::Drawing;
        m_canvas->press(toPicture(event->localPos()));
        return;
    } else if (m_state == State::Selected) {
        m_adjustHandle = HandleAt(m_selection, event->pos(), kHandlePx / 2);
        if (m_adjustHandle == BoxHandle::None)
            return;
        m_adjustStart = m_selection;
        m_state = State::Adjusting;
        emit resizeStarted();
    }
    update();
}

void SelectionOverlay::mouseMoveEvent(QMouseEvent* event)
{
    m_pointer = event->pos();
    switch (m_state) {
    case State::Dragging:
        if ((event->pos() - m_pressPoint).manhattanLength() >= kClickSlopPx)
            m_selection = SpannedBox(m_pressPoint, event->pos()) & rect();
        break;
    case State::Selected:
        // Nothing shown follows the pointer here but its shape.
        updateCursor();
        return;
    case State::Drawing:
        // What the canvas changes it repaints itself.
        if (m_canvas)
            m_canvas->move(toPicture(event->localPos()));
        return;
    case State::Adjusting: {
        BoxDragRules rules;
        rules.bounds = rect();
        rules.minimumSidePx = 1;
        const QRect adjusted = DragBox(m_adjustStart, m_adjustHandle, event->pos() - m_pressPoint, rules);
        if (adjusted != m_selection) {
            m_selection = adjusted;
            emit selectionResized(m_selection);
        }
        break;
    }
    case State::Choosing:
        break;
    }
    update();
}

void SelectionOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_setup.selectable || event->button() != Qt::LeftButton)
        return;
    if (m_state == State::Dragging) {
        if (m_selection.isEmpty()) {
            // A click takes the window under the pointer, else the whole display.
            const QRect window = windowAt(event->pos()) & rect();
            m_selection = window.isEmpty() ? rect() : window;
        }
        enterSelected();
        update();
        emit selectionCompleted(m_selection);
    } else if (m_state == State::Adjusting) {
        enterSelected();
        update();
        emit resizeFinished();
    } else if (m_state == State::Drawing) {
        m_state = State::Selected;
        if (m_canvas)
            m_canvas->release(toPicture(event->localPos()));
    }
}

void SelectionOverlay::keyPressEvent(QKeyEvent* event)
{
    // While a text is typed every key is the text's; Escape drops only the text.
    if (m_canvas && m_canvas->typing() && m_canvas->key(event->key(), event->text()))
        return;
    if (event->key() == Qt::Key_Escape)
        emit cancelled();
}
