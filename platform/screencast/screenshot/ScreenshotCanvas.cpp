/*
 * Sends pointer input to the mosaic picture or to the drawing tool, depending on the chosen shape,
 * while both put their steps on the drawing's one history. Whatever is half made is finished
 * before a tool change, an undo, redo or clear, or a new press, so its step is on the history
 * before anything else touches it. Repaint notices of both layers leave through the same signal.
 */
#include "screenshot/ScreenshotCanvas.h"

#include "engine/EngineTypes.h"

#include <QPainter>
#include <QUndoCommand>

#include <algorithm>

using screencast::ScreenshotCanvas;

ScreenshotCanvas::ScreenshotCanvas(const QImage& picture, double sizeScale, QObject* parent)
    : QObject(parent)
    , CanvasObjectBase(picture.size())
    , m_mosaic(picture)
    , m_sizeScale(sizeScale > 0 ? sizeScale : 1.0)
{
    connect(&m_mosaic, &MosaicPicture::changed, this, &ScreenshotCanvas::changed);
    connect(&drawing(), &CanvasDrawing::changed, this, &ScreenshotCanvas::changed);
    connect(&tool(), &CanvasTool::typingChanged, this, &ScreenshotCanvas::typingChanged);
}

ScreenshotCanvas::~ScreenshotCanvas() = default;

void ScreenshotCanvas::setBlurStrength(int strength)
{
    // 0 becomes 1 and 25 becomes 20. A drag under way keeps the strength it began with.
    m_strength = std::clamp(strength, kMosaicStrengthMin, kMosaicStrengthMax);
}

bool ScreenshotCanvas::blurs() const
{
    return m_shape == Canvas_Blur || m_shape == Canvas_BoxBlur;
}

bool ScreenshotCanvas::draws() const
{
    return blurs() || tool().draws();
}

void ScreenshotCanvas::start(int shape)
{
    finish();
    m_shape = shape;
    // Scaling a copy keeps the factor from compounding: pen size 4 at scale 1.5 gives 6 on every
    // start.
    CanvasStyle scaled = style();
    scaled.penSize *= m_sizeScale;
    // For a blur shape the drawing tool is set to none, as the mosaic takes the presses.
    tool().select(blurs() ? int(Canvas_None) : shape, scaled);
    emit toolChanged();
}

void ScreenshotCanvas::stop()
{
    start(Canvas_None);
}

void ScreenshotCanvas::redo()
{
    finish();
    editDrawing().redo();
}

void ScreenshotCanvas::undo()
{
    finish();
    editDrawing().undo();
}

void ScreenshotCanvas::clear()
{
    finish();
    auto mosaics = std::make_unique<QUndoCommand>();
    // Without mosaics the parent step simply stays childless.
    m_mosaic.addClearStep(mosaics.get());
    editDrawing().clear(std::move(mosaics));
}

void ScreenshotCanvas::press(const QPointF& point)
{
    finish();
    if (m_shape == Canvas_Blur)
        m_mosaic.beginBrush(point, style().penSize * m_sizeScale, m_strength);
    else if (m_shape == Canvas_BoxBlur)
        m_mosaic.beginBox(point, m_strength);
    else
        tool().press(point);
}

void ScreenshotCanvas::move(const QPointF& point)
{
    // The running drag decides, not the shape.
    if (m_mosaic.dragging())
        m_mosaic.dragTo(point);
    else
        tool().move(point);
}

void ScreenshotCanvas::release(const QPointF& point)
{
    if (m_mosaic.dragging()) {
        m_mosaic.dragTo(point);
        finishMosaic();
    } else {
        tool().release(point);
    }
}

bool ScreenshotCanvas::key(int key, const QString& text)
{
    return tool().key(key, text);
}

void ScreenshotCanvas::finish()
{
    tool().finish();
    finishMosaic();
}

void ScreenshotCanvas::finishMosaic()
{
    // A drag that changed no pixel gives null and leaves no empty step.
    if (std::unique_ptr<QUndoCommand> step = m_mosaic.endDrag())
        editDrawing().pushStep(std::move(step));
}

QImage ScreenshotCanvas::composed(const QRect& area) const
{
    QImage image = picture().copy(area);
    QPainter painter(&image);
    // The copy's origin is area's corner, so that part of the drawing lands at (0, 0).
    painter.drawImage(QPoint(0, 0), drawing().picture(), area);
    return image;
}
