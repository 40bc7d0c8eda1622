#include "canvas/CanvasObjectBase.h"

#include "core/ColorRefs.h"

using screencast::CanvasObjectBase;

CanvasObjectBase::CanvasObjectBase(QSize drawingSize)
    : m_drawing(drawingSize)
    , m_tool(m_drawing)
{
    // The callback is read when the notice comes: the program may take it away
    // (or release the canvas's owner) inside an earlier notice.
    QObject::connect(&m_drawing, &CanvasDrawing::undoRedoChanged, [this](bool canUndo, bool canRedo) {
        if (m_callback)
            m_callback->OnUndoRedoEnabled(canUndo, canRedo);
    });
    // The program counts the callouts itself and hands the count back with setNumber.
    QObject::connect(&m_tool, &CanvasTool::calloutPlaced, [this](int number) {
        if (m_callback)
            m_callback->OnNumberChanged(number);
    });
}

CanvasObjectBase::~CanvasObjectBase() = default;

void CanvasObjectBase::setCallback(CScreenCanvasCallback* callback)
{
    m_callback = callback;
    if (m_callback)
        m_callback->OnUndoRedoEnabled(m_drawing.canUndo(), m_drawing.canRedo());
}

void CanvasObjectBase::setPenSize(double size)
{
    m_style.penSize = size;
}

void CanvasObjectBase::setColor(ColorRef color)
{
    m_style.penColor = ColorFromRef(color);
}

void CanvasObjectBase::setBackgroundColor(ColorRef color)
{
    m_style.fillColor = ColorFromRef(color);
}

void CanvasObjectBase::setFontFamily(const QString& family)
{
    m_style.fontFamily = family;
}

void CanvasObjectBase::setNumber(int nextNumber)
{
    // The program hands over the number below the one its palette shows next.
    m_tool.setLastNumber(nextNumber);
}
