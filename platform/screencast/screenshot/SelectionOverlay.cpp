#include "screenshot/SelectionOverlay.h"

#include "core/ColorRefs.h"
#include "core/EngineContext.h"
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
    m_state = State::Selected;
    update();
}

void SelectionOverlay::clearSelection()
{
    m_selection = QRect();
    m_state = State::Choosing;
    update();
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
    const double scale = double(m_setup.picture.width()) / std::max(1, width());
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
    QPainter(&magnified).drawImage(QPoint(0, 0), m_setup.picture, sourceRect);
    painter.drawImage(zoomRect, magnified);
    painter.setPen(QPen(boxLineColor(), 1));
    painter.drawLine(zoomRect.center().x(), zoomRect.top(), zoomRect.center().x(), zoomRect.bottom());
    painter.drawLine(zoomRect.left(), zoomRect.center().y(), zoomRect.right(), zoomRect.center().y());
    painter.setPen(Qt::white);
    painter.drawRect(zoomRect.adjusted(0, 0, -1, -1));
    painter.drawText(QRect(at + QPoint(4, zoomPx + 4), textBounds.size()), Qt::AlignLeft | Qt::TextWordWrap, text);
}

void SelectionOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(rect(), m_setup.picture);
    const QRect shown = highlighted();
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(shown)));
    painter.fillRect(rect(), kDimming);
    painter.setClipping(false);
    if (!m_setup.selectable)
        return;
    if (!shown.isEmpty()) {
        painter.setPen(QPen(boxLineColor(), 1));
        painter.drawRect(shown.adjusted(0, 0, -1, -1));
    }
    if (m_state == State::Selected || m_state == State::Adjusting) {
        for (const QRect& square : handleSquares(m_selection)) {
            painter.fillRect(square, boxLineColor());
            painter.setPen(Qt::white);
            painter.drawRect(square.adjusted(0, 0, -1, -1));
        }
    }
    if (m_state != State::Selected && underMouse())
        paintZoomTip(painter);
}

void SelectionOverlay::mousePressEvent(QMouseEvent* event)
{
    if (!m_setup.selectable || event->button() != Qt::LeftButton)
        return;
    m_pointer = event->pos();
    m_pressPoint = event->pos();
    if (m_state == State::Choosing) {
        m_state = State::Dragging;
        m_selection = QRect();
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
            m_selection = QRect(m_pressPoint, event->pos()).normalized() & rect();
        break;
    case State::Selected:
        setCursor(HandleCursor(HandleAt(m_selection, event->pos(), kHandlePx / 2), Qt::CrossCursor));
        break;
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
        m_state = State::Selected;
        update();
        emit selectionCompleted(m_selection);
    } else if (m_state == State::Adjusting) {
        m_state = State::Selected;
        update();
        emit resizeFinished();
    }
}

void SelectionOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        emit cancelled();
}
