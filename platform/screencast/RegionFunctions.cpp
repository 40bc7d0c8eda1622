// The region box, the capture overlay of screenshots and the colours of the boxes.

#include "core/EngineContext.h"
#include "engine/ScreenCast.h"
#include "region/ScreenCropBox.h"
#include "screenshot/ImageCapture.h"

using screencast::EngineSettings;

// Null when EngineContext::require gives no context for this call; the box is then not asked for,
// so callers must check the result before using it.
CBasePtr<CScreenCropBoxObject> scShowScreenCropBox(
    CScreenCropCallback* callback, CRect rect, bool keepRatio, int ratioWidth, int ratioHeight)
{
    if (!screencast::EngineContext::require("scShowScreenCropBox"))
        return nullptr;
    return screencast::ShowScreenCropBox(callback, rect, keepRatio, ratioWidth, ratioHeight);
}

// Follows the same rule as scShowScreenCropBox: without an engine context the callback is not
// passed on and the answer is null.
CBasePtr<CImageCaptureObject> CreateImageCapture(CImageCaptureCallback* callback)
{
    if (!screencast::EngineContext::require("CreateImageCapture"))
        return nullptr;
    return screencast::StartImageCapture(callback);
}

void SetZoomTipsFormat(const QString& format)
{
    // The lambda borrows format by reference, so it is valid only while this call runs; it must
    // not be kept for later.
    screencast::EditEngineSettings("SetZoomTipsFormat", [&](EngineSettings::Values& v) { v.zoomTipsFormat = format; });
}

void SetBoxColor(ColorRef line, ColorRef second)
{
    // Both colours change inside one edit, so the pair is handed over as a single change rather
    // than two.
    screencast::EditEngineSettings("SetBoxColor", [&](EngineSettings::Values& v) {
        v.boxLineColor = line;
        v.boxSecondColor = second;
    });
}

void SetBoxCornerColor(ColorRef corner)
{
    screencast::EditEngineSettings("SetBoxCornerColor", [&](EngineSettings::Values& v) { v.boxCornerColor = corner; });
}

void SetRecordBox(ColorRef line, ColorRef second)
{
    // Writes a pair of its own, so neither the colours of SetBoxColor nor those of SetPauseBox
    // move with it.
    screencast::EditEngineSettings("SetRecordBox", [&](EngineSettings::Values& v) {
        v.recordBoxLineColor = line;
        v.recordBoxSecondColor = second;
    });
}

void SetPauseBox(ColorRef line, ColorRef second)
{
    screencast::EditEngineSettings("SetPauseBox", [&](EngineSettings::Values& v) {
        v.pauseBoxLineColor = line;
        v.pauseBoxSecondColor = second;
    });
}
