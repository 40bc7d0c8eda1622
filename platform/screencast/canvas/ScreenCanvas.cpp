/*
 * Joins the inherited drawing and tool to an overlay on the recorded area. The tool gets a copy of
 * the style in start(), so a style set later counts from the next start().
 */
#include "canvas/ScreenCanvas.h"

#include "Log.h"
#include "canvas/CanvasOverlay.h"
#include "engine/EngineTypes.h"

#include <utility>

using screencast::ScreenCanvas;

ScreenCanvas::ScreenCanvas(const QRect& area)
    : CanvasObjectBase(area.size())
    , m_overlay(std::make_unique<CanvasOverlay>(editDrawing(), tool(), area))
{
    m_overlay->show();
}

ScreenCanvas::~ScreenCanvas() = default;

void ScreenCanvas::start(int shape)
{
    tool().select(shape, style());
    if ((shape == Canvas_Blur || shape == Canvas_BoxBlur) && !std::exchange(m_blurLogged, true))
        Log("Screencast", 1, "canvas: blurring is for screenshots; a recording's canvas draws nothing with it");
    m_overlay->takeInput(tool().draws());
}

void ScreenCanvas::stop()
{
    tool().select(Canvas_None, style());
    m_overlay->takeInput(false);
}

void ScreenCanvas::redo()
{
    tool().finish();
    editDrawing().redo();
}

void ScreenCanvas::undo()
{
    // A shape still being drawn is kept first and becomes the newest step, so it is the one
    // undone.
    tool().finish();
    editDrawing().undo();
}

void ScreenCanvas::clear()
{
    tool().finish();
    editDrawing().clear();
}
