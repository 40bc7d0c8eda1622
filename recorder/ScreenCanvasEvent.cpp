/*
 * Relays each notice on the thread that calls it and keeps no copy; the recorder is borrowed and
 * must outlive this object.
 */
#include "ScreenCanvasEvent.h"

#include "ScreenRecorder.h"
#include "foundation/SignalsTransfer.h"

ScreenCanvasEvent::ScreenCanvasEvent(ScreenRecorder* recorder)
    : m_recorder(recorder)
{
}

void ScreenCanvasEvent::OnUndoRedoEnabled(bool canUndo, bool canRedo)
{
    m_recorder->setUndoRedoEnabled(canUndo, canRedo);
}

void ScreenCanvasEvent::OnNumberChanged(int nextNumber)
{
    emit SignalsTransfer::instance()->canvasNumChange(nextNumber);
}
