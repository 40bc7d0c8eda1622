#include "canvas/CanvasOverlay.h"

#include "Log.h"
#include "canvas/CanvasDrawing.h"
#include "canvas/CanvasTool.h"
#include "canvas/PointerGrab.h"
#include "core/OverlayWindow.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QX11Info>

#include <xcb/shape.h>

#include <vector>

using screencast::CanvasOverlay;

namespace {

// The pointer may be held by another program for a moment (a drag there), or
// the window not be on the screen yet: ask again this often until it comes.
constexpr int kGrabRetryMs = 100;

// The pixels of picture inside area that are at least half opaque.
QRegion opaquePixels(const QImage& picture, const QRect& area)
{
    const QImage alphaMask = picture.copy(area).createAlphaMask(Qt::ThresholdAlphaDither);
    return QRegion(QBitmap::fromImage(alphaMask)).translated(area.topLeft());
}

// The colours of picture inside area as they are before blending, all opaque:
// what a shaped window shows at the pixels its shape keeps.
QImage opaqueColours(const QImage& picture, const QRect& area)
{
    QImage colours = picture.copy(area).convertToFormat(QImage::Format_ARGB32);
    colours.reinterpretAsFormat(QImage::Format_RGB32);
    return colours;
}

// Sets the window's X shape of that kind: what it shows (bounding) or where it takes clicks (input).
void setWindowShape(QWidget* window, xcb_shape_kind_t kind, const QRegion& region)
{
    if (!QX11Info::isPlatformX11())
        return;
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(region.rectCount()));
    for (const QRect& rect : region)
        rects.push_back({ int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()) });
    xcb_connection_t* connection = QX11Info::connection();
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(window->winId()),
        0, 0, uint32_t(rects.size()), rects.data());
    xcb_flush(connection);
}

} // namespace

CanvasOverlay::CanvasOverlay(CanvasDrawing& drawing, CanvasTool& tool, const QRect& area)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::NoDropShadowWindowHint)
    , m_drawing(drawing)
    , m_tool(tool)
    , m_translucent(CompositingRuns())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Set before the native window exists: it picks a visual with alpha.
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setWindowTitle(QStringLiteral("Canvas"));
    setGeometry(area);
    // Clicks never land on the window itself: while it takes input, the pointer
    // is held for it instead. Shaped, it starts with nothing to show.
    setWindowShape(this, XCB_SHAPE_SK_INPUT, QRegion());
    if (!m_translucent)
        setWindowShape(this, XCB_SHAPE_SK_BOUNDING, QRegion());
    m_grabRetry.setInterval(kGrabRetryMs);
    connect(&m_grabRetry, &QTimer::timeout, this, &CanvasOverlay::holdPointer);
    connect(&drawing, &CanvasDrawing::changed, this, &CanvasOverlay::showChange);
    connect(&tool, &CanvasTool::typingChanged, this, &CanvasOverlay::typingChanged);
    Log("Screencast", 1, "canvas over %dx%d+%d+%d, %s", area.width(), area.height(), area.x(), area.y(),
        m_translucent ? "see-through" : "shaped to the drawing");
}

CanvasOverlay::~CanvasOverlay() = default;

QRegion CanvasOverlay::shownRegion() const
{
    return m_translucent ? QRegion(rect()) : m_shape;
}

void CanvasOverlay::takeInput(bool take)
{
    m_takesInput = take;
    m_dragging = false;
    if (take) {
        setCursor(Qt::CrossCursor);
        holdPointer();
    } else {
        m_grabRetry.stop();
        m_grab = nullptr;
        unsetCursor();
    }
}

void CanvasOverlay::holdPointer()
{
    if (!m_takesInput || !QX11Info::isPlatformX11())
        return;
    // A grab taken while the old one is still held would end with the old one.
    m_grab = nullptr;
    m_grab = PointerGrab::take(QX11Info::connection(), xcb_window_t(winId()));
    if (m_grab) {
        m_grabRetry.stop();
    } else if (!m_grabRetry.isActive()) {
        Log("Screencast", 1, "canvas: the pointer is not free yet; drawing begins once it is");
        m_grabRetry.start();
    }
}

void CanvasOverlay::showChange(const QRect& area)
{
    if (!m_translucent) {
        const QRegion shape = m_shape.subtracted(area).united(opaquePixels(m_drawing.picture(), area));
        if (shape != m_shape) {
            m_shape = shape;
            setWindowShape(this, XCB_SHAPE_SK_BOUNDING, m_shape);
        }
    }
    update(area);
}

void CanvasOverlay::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& area : event->region()) {
        if (m_translucent)
            painter.drawImage(area, m_drawing.picture(), area);
        else
            painter.drawImage(area.topLeft(), opaqueColours(m_drawing.picture(), area));
    }
}

void CanvasOverlay::mousePressEvent(QMouseEvent* event)
{
    // Held, the pointer brings presses from all over the screen: only those on the area draw.
    if (!m_takesInput || event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    m_dragging = true;
    m_tool.press(event->localPos());
}

void CanvasOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        m_tool.move(event->localPos());
}

void CanvasOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_tool.release(event->localPos());
}

void CanvasOverlay::keyPressEvent(QKeyEvent* event)
{
    if (!m_tool.key(event->key(), event->text()))
        QWidget::keyPressEvent(event);
}

void CanvasOverlay::typingChanged(bool typing)
{
    // Keys go to the active window: the overlay becomes it while a text is typed.
    if (typing) {
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
}
