#pragma once

#include "engine/EngineCallbacks.h"

class ScreenRecorder;

// The drawing canvas's notices during a recording. Called on the engine's threads: it stores the
// undo and redo state in the recorder and passes the callout number on through the signal hub.
class ScreenCanvasEvent : public CScreenCanvasCallback {
public:
    explicit ScreenCanvasEvent(ScreenRecorder* recorder);
    void OnUndoRedoEnabled(bool canUndo, bool canRedo) override;
    void OnNumberChanged(int nextNumber) override;
    ~ScreenCanvasEvent() override = default;

private:
    ScreenRecorder* m_recorder;
};
