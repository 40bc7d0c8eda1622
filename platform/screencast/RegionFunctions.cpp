// The region box, the capture overlay of screenshots and the colours of the boxes.

#include "core/EngineSettings.h"
#include "screenshot/ImageCapture.h"
#include "engine/ScreenCast.h"
#include "region/MovableRegionWatcher.h"
#include "region/ScreenCropBox.h"

#include <QCoreApplication>

using screencast::EngineSettings;

namespace {

// A recording whose region the user may move shows its frame from its first picture on.
void watchMovableRecordings()
{
    screencast::MovableRegionWatcher::startForProgram();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchMovableRecordings)

CBasePtr<CScreenCropBoxObject> scShowScreenCropBox(
    CScreenCropCallback* callback, CRect rect, bool keepRatio, int ratioWidth, int ratioHeight)
{
    return screencast::ShowScreenCropBox(callback, rect, keepRatio, ratioWidth, ratioHeight);
}

CBasePtr<CImageCaptureObject> CreateImageCapture(CImageCaptureCallback* callback)
{
    return screencast::StartImageCapture(callback);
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
