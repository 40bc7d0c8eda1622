#include "canvas/ScreenCanvas.h"

#include "Log.h"
#include "canvas/CanvasOverlay.h"
#include "core/ColorRefs.h"
#include "engine/EngineTypes.h"

#include <utility>

using screencast::ScreenCanvas;

ScreenCanvas::ScreenCanvas(const QRect& area)
    : m_drawing(area.size())
    , m_tool(m_drawing)
    , m_overlay(std::make_unique<CanvasOverlay>(m_drawing, m_tool, area))
{
    QObject::connect(&m_drawing, &CanvasDrawing::undoRedoChanged, [this](bool canUndo, bool canRedo) {
        if (m_callback)
            m_callback->OnUndoRedoEnabled(canUndo, canRedo);
    });
    // The program counts the callouts itself and hands the count back with setNumber.
    QObject::connect(&m_tool, &CanvasTool::calloutPlaced, [this](int number) {
        if (m_callback)
            m_callback->OnNumberChanged(number);
    });
    m_overlay->show();
}

ScreenCanvas::~ScreenCanvas() = default;

void ScreenCanvas::setCallback(CScreenCanvasCallback* callback)
{
    m_callback = callback;
    if (m_callback)
        m_callback->OnUndoRedoEnabled(m_drawing.canUndo(), m_drawing.canRedo());
}

void ScreenCanvas::setPenSize(double size)
{
    m_style.penSize = size;
}

void ScreenCanvas::setColor(ColorRef color)
{
    m_style.penColor = ColorFromRef(color);
}

void ScreenCanvas::setBackgroundColor(ColorRef color)
{
    m_style.fillColor = ColorFromRef(color);
}

void ScreenCanvas::setFontFamily(const QString& family)
{
    m_style.fontFamily = family;
}

void ScreenCanvas::setNumber(int nextNumber)
{
    // The program hands over the number below the one its palette shows next.
    m_tool.setLastNumber(nextNumber);
}

void ScreenCanvas::start(int shape)
{
    m_tool.select(shape, m_style);
    if ((shape == Canvas_Blur || shape == Canvas_BoxBlur) && !std::exchange(m_blurLogged, true))
        Log("Screencast", 1, "canvas: blurring is for screenshots; a recording's canvas draws nothing with it");
    m_overlay->takeInput(m_tool.draws());
}

void ScreenCanvas::stop()
{
    m_tool.select(Canvas_None, m_style);
    m_overlay->takeInput(false);
}

void ScreenCanvas::redo()
{
    m_tool.finish();
    m_drawing.redo();
}

void ScreenCanvas::undo()
{
    m_tool.finish();
    m_drawing.undo();
}

void ScreenCanvas::clear()
{
    m_tool.finish();
    m_drawing.clear();
}
