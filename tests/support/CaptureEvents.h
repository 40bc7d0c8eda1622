#pragma once

#include "engine/EngineCallbacks.h"

#include <QStringList>

// What a screenshot capture told the program, in order; a run of size changes is one "size".
struct CaptureEvents final : CImageCaptureCallback {
    void OnClose() override { events << "close"; }
    bool OnScreenSelCompleted(CRect rect) override
    {
        events << "completed";
        selected = rect;
        return keepSelection;
    }
    void OnBeginResize() override { events << "beginResize"; }
    void OnSizeChanged(CRect rect) override
    {
        if (events.isEmpty() || events.last() != "size")
            events << "size";
        resized = rect;
    }
    void OnEndResize() override { events << "endResize"; }
    QStringList events;
    CRect selected;
    CRect resized;
    bool keepSelection = true;
};
