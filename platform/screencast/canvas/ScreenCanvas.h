#pragma once

#include "canvas/CanvasDrawing.h"
#include "canvas/CanvasStyle.h"
#include "canvas/CanvasTool.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"

#include <memory>

namespace screencast {

class CanvasOverlay;

// The drawing canvas of a screen recording: the program's tools draw on an
// overlay over the recorded area, which the recording captures like any
// window. Made, used and destroyed on the UI thread, which is also where the
// callback is called, with no lock held.
class ScreenCanvas final : public CScreenCanvasObject {
public:
    // area: the screen pixels drawn on.
    explicit ScreenCanvas(const QRect& area);
    ~ScreenCanvas() override;

    // Tells callback at once what undo and redo can do, then of every change.
    void setCallback(CScreenCanvasCallback* callback);

    void setPenSize(double size) override;
    void setColor(ColorRef color) override;
    void setBackgroundColor(ColorRef color) override;
    void setFontFamily(const QString& family) override;
    void setNumber(int nextNumber) override;
    void start(int shape) override;
    void stop() override;
    void redo() override;
    void undo() override;
    void clear() override;

    const CanvasDrawing& drawing() const { return m_drawing; }
    CanvasOverlay& overlay() const { return *m_overlay; }

private:
    CScreenCanvasCallback* m_callback = nullptr;
    CanvasStyle m_style;
    CanvasDrawing m_drawing;
    CanvasTool m_tool;
    std::unique_ptr<CanvasOverlay> m_overlay;
    bool m_blurLogged = false;
};

} // namespace screencast
