#pragma once

#include "engine/EngineTypes.h"

#include <optional>

// What the engine's region box needs of a running screen recording whose region
// the user may drag (MouseOpt::movableRegion). Coordinates are X screen pixels,
// right and bottom exclusive. Safe from any thread.
namespace screencast {

// Where that recording reads the screen now; none without such a recording.
std::optional<CRect> MovableRecordingArea();
// Whether that recording is paused now; false without one.
bool MovableRecordingPaused();
// Moves its area so that the top-left corner is at (left, top), from the next
// picture on; the size stays and the area stays on the screen. False without
// such a recording.
bool MoveRecordingArea(int left, int top);
// The user begins or ends dragging the area: the program hears it through the
// recording's callback (OnRecordingRegionBeginDrag, OnRecordingRegionEndDrag).
void NotifyRecordingAreaDragBegins();
void NotifyRecordingAreaDragEnds(CRect screenRect);

} // namespace screencast
