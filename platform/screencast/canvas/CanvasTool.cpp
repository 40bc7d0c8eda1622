/*
 * Drives the drawing's draft from input. A dragged shape is shared with the drawing: moves extend
 * it here and draftChanged() has it painted again, until finish() commits it. A callout is set and
 * committed within one press, while a text stays the draft between key presses. Each press and
 * each change of tool calls finish() first, so at most one of the dragged shape and the text is
 * under way.
 */
#include "canvas/CanvasTool.h"

#include "canvas/CalloutShape.h"
#include "canvas/CanvasDrawing.h"
#include "canvas/StrokeShape.h"
#include "canvas/TextShape.h"
#include "canvas/TwoPointShape.h"
#include "engine/EngineTypes.h"

#include <algorithm>

using screencast::CanvasShape;
using screencast::CanvasTool;

CanvasTool::CanvasTool(CanvasDrawing& drawing, QObject* parent)
    : QObject(parent)
    , m_drawing(drawing)
{
}

void CanvasTool::select(int shape, const CanvasStyle& style)
{
    // Before the new tool and style are stored, so that the shape under way ends under its own.
    finish();
    m_shape = shape;
    m_style = style;
}

bool CanvasTool::draws() const
{
    switch (m_shape) {
    case Canvas_Rect:
    case Canvas_Ellipse:
    case Canvas_Arrow:
    case Canvas_Brush:
    case Canvas_Line:
    case Canvas_Number:
    case Canvas_Text:
    case Canvas_Eraser:
        return true;
    default:
        return false;
    }
}

std::shared_ptr<CanvasShape> CanvasTool::makeDraggedShape(const QPointF& start) const
{
    // Dragged shapes are at least one pixel wide: a pen size of 0.5 gives 1, while 4 stays 4.
    // Callouts and texts take the size as it is.
    const double width = std::max(1.0, m_style.penSize);
    const QColor& color = m_style.penColor;
    switch (m_shape) {
    case Canvas_Rect:
        return std::make_shared<RectangleShape>(start, width, color);
    case Canvas_Ellipse:
        return std::make_shared<EllipseShape>(start, width, color);
    case Canvas_Arrow:
        return std::make_shared<ArrowShape>(start, width, color);
    case Canvas_Line:
        return std::make_shared<LineShape>(start, width, color);
    case Canvas_Brush:
        return std::make_shared<StrokeShape>(StrokeShape::Kind::Brush, start, width, color);
    case Canvas_Eraser:
        // Erasing nothing would only be an empty step to undo.
        if (m_drawing.isEmpty())
            return nullptr;
        return std::make_shared<StrokeShape>(StrokeShape::Kind::Eraser, start, width, color);
    default:
        return nullptr;
    }
}

void CanvasTool::finish()
{
    if (m_dragged) {
        // Let go before the commit, whose signals may lead back here: a second finish() then finds
        // nothing to keep.
        m_dragged = nullptr;
        m_drawing.commitDraft();
    }
    endText(true);
}

void CanvasTool::press(const QPointF& point)
{
    finish();
    switch (m_shape) {
    case Canvas_Number:
        placeCallout(point);
        break;
    case Canvas_Text:
        beginText(point);
        break;
    default:
        m_dragged = makeDraggedShape(point);
        if (m_dragged)
            m_drawing.setDraft(m_dragged);
        break;
    }
}

void CanvasTool::move(const QPointF& point)
{
    if (!m_dragged)
        return;
    m_dragged->extend(point);
    m_drawing.draftChanged();
}

void CanvasTool::release(const QPointF& point)
{
    if (!m_dragged)
        return;
    // The release point still belongs to the shape, so it is added before the shape is kept.
    move(point);
    finish();
}

void CanvasTool::placeCallout(const QPointF& centre)
{
    const int number = m_lastNumber + 1;
    m_drawing.setDraft(std::make_shared<CalloutShape>(
        centre, number, m_style.penSize, m_style.penColor, m_style.fillColor, m_style.fontFamily));
    m_drawing.commitDraft();
    // Stored before the signal, so that a number a listener sets in answer is not overwritten:
    // after 4 the callout shows 5, and 5 is the last number unless the listener says otherwise.
    m_lastNumber = number;
    emit calloutPlaced(number);
}

void CanvasTool::beginText(const QPointF& topLeft)
{
    m_text = std::make_shared<TextShape>(topLeft, m_style.penSize, m_style.penColor, m_style.fontFamily);
    m_text->setCaretShown(true);
    m_drawing.setDraft(m_text);
    emit typingChanged(true);
}

void CanvasTool::endText(bool keep)
{
    if (!m_text)
        return;
    if (keep) {
        // The caret is part of what the text paints. It must go before the commit, or it would be
        // kept on the layer, and draftChanged() clears the pixels it covered.
        m_text->setCaretShown(false);
        m_drawing.draftChanged();
        m_drawing.commitDraft();
    } else {
        m_drawing.dropDraft();
    }
    m_text = nullptr;
    emit typingChanged(false);
}

bool CanvasTool::key(int key, const QString& text)
{
    if (!m_text)
        return false;
    switch (key) {
    case Qt::Key_Escape:
        endText(false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        endText(true);
        return true;
    case Qt::Key_Backspace:
        m_text->backspace();
        break;
    default:
        // Control characters (Tab, Delete, ...) type nothing.
        if (text.isEmpty()
            || std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            return true;
        m_text->type(text);
        break;
    }
    m_drawing.draftChanged();
    return true;
}
