// The region box, the capture overlay of screenshots and the colours of the boxes.

#include "EngineSettings.h"
#include "SkippedCalls.h"
#include "engine/ScreenCast.h"

using screencast::EngineSettings;
using screencast::LogSkippedOnce;

CBasePtr<CScreenCropBoxObject> scShowScreenCropBox(
    CScreenCropCallback* callback, CRect rect, bool keepRatio, int ratioWidth, int ratioHeight)
{
    LogSkippedOnce("scShowScreenCropBox");
    return nullptr;
}

CBasePtr<CImageCaptureObject> CreateImageCapture(CImageCaptureCallback* callback)
{
    LogSkippedOnce("CreateImageCapture");
    return nullptr;
}

void SetZoomTipsFormat(const QString& format)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) { v.zoomTipsFormat = format; });
}

void SetBoxColor(ColorRef line, ColorRef second)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) {
        v.boxLineColor = line;
        v.boxSecondColor = second;
    });
}

void SetBoxCornerColor(ColorRef corner)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) { v.boxCornerColor = corner; });
}

void SetRecordBox(ColorRef line, ColorRef second)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) {
        v.recordBoxLineColor = line;
        v.recordBoxSecondColor = second;
    });
}

void SetPauseBox(ColorRef line, ColorRef second)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) {
        v.pauseBoxLineColor = line;
        v.pauseBoxSecondColor = second;
    });
}
