#pragma once

#include "canvas/CanvasDrawing.h"
#include "canvas/CanvasStyle.h"
#include "canvas/CanvasTool.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"

namespace screencast {

// What every drawing canvas of the engine does alike: it keeps the program's
// style for the shapes to come and its callout count, holds the drawing and the
// tool that draws on it, and tells the program what undo and redo can do and
// which callout it placed. Where the drawing is shown, and the tools' start and
// stop, belong to the canvas built on it. UI thread only.
class CanvasObjectBase : public CScreenCanvasObject {
public:
    explicit CanvasObjectBase(QSize drawingSize);
    ~CanvasObjectBase() override;

    CanvasObjectBase(const CanvasObjectBase&) = delete;
    CanvasObjectBase& operator=(const CanvasObjectBase&) = delete;

    // Tells callback at once what undo and redo can do, then of every change.
    // Null: the program hears nothing more.
    void setCallback(CScreenCanvasCallback* callback);

    void setPenSize(double size) override;
    void setColor(ColorRef color) override;
    void setBackgroundColor(ColorRef color) override;
    void setFontFamily(const QString& family) override;
    void setNumber(int nextNumber) override;

    const CanvasDrawing& drawing() const { return m_drawing; }

protected:
    const CanvasStyle& style() const { return m_style; }
    CanvasDrawing& editDrawing() { return m_drawing; }
    CanvasTool& tool() { return m_tool; }
    const CanvasTool& tool() const { return m_tool; }

private:
    CScreenCanvasCallback* m_callback = nullptr;
    CanvasStyle m_style;
    CanvasDrawing m_drawing;
    CanvasTool m_tool;
};

} // namespace screencast
