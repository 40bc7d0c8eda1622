/*
 * Passes each call straight on to VideoRecorder's static functions, so that the frame's code can
 * reach the running recording without including the recorder itself.
 */
#include "region/RecordingControl.h"

#include "video/VideoRecorder.h"

std::optional<CRect> screencast::MovableRecordingArea()
{
    return VideoRecorder::MovableArea();
}

bool screencast::MovableRecordingPaused()
{
    return VideoRecorder::MovableAreaPaused();
}

bool screencast::MoveRecordingArea(int left, int top)
{
    return VideoRecorder::MoveMovableArea(QPoint(left, top));
}

void screencast::NotifyRecordingAreaDragBegins()
{
    VideoRecorder::NotifyDragBegins();
}

void screencast::NotifyRecordingAreaDragEnds(CRect screenRect)
{
    VideoRecorder::NotifyDragEnds(screenRect);
}
