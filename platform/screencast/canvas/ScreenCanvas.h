#pragma once

#include "canvas/CanvasObjectBase.h"

#include <memory>

namespace screencast {

class CanvasOverlay;

// The drawing canvas of a screen recording: the program's tools draw on an
// overlay over the recorded area, which the recording captures like any
// window. Made, used and destroyed on the UI thread, which is also where the
// callback is called, with no lock held.
class ScreenCanvas final : public CanvasObjectBase {
public:
    // area: the screen pixels drawn on.
    explicit ScreenCanvas(const QRect& area);
    ~ScreenCanvas() override;

    void start(int shape) override;
    void stop() override;
    void redo() override;
    void undo() override;
    void clear() override;

    CanvasOverlay& overlay() const { return *m_overlay; }

private:
    std::unique_ptr<CanvasOverlay> m_overlay;
    bool m_blurLogged = false;
};

} // namespace screencast
