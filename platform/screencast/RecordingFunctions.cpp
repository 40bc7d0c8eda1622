// Screen recordings, and what the program sets up for them.

#include "EngineSettings.h"
#include "Log.h"
#include "SkippedCalls.h"
#include "engine/ScreenCast.h"

using screencast::EngineSettings;
using screencast::LogSkippedOnce;

CBasePtr<CScreenRecoderObject> scVideoRecord(CRecoderCallback* callback, int fileType, const QString& path,
    VideoOpt video, AudioOpt audio, MouseOpt mouse, bool showBoundary, WindowListOption windowOption)
{
    LogSkippedOnce("scVideoRecord");
    return nullptr;
}

void SetHEVC10BITEnabled(bool enabled)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) { v.hevc10Bit = enabled; });
}

void SetMouseHighLightColor(ColorRef color)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) { v.mouseHighlightColor = color; });
}

void SetMouseNormalColor(ColorRef color)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) { v.mouseNormalColor = color; });
}

void IncludeWindowClear()
{
    EngineSettings::instance().change([](EngineSettings::Values& v) { v.includedWindows.clear(); });
}

void IncludeWindowAdd(quint32 windowId)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) { v.includedWindows.append(windowId); });
}

void ExcludeWindowClear()
{
    EngineSettings::instance().change([](EngineSettings::Values& v) { v.excludedWindows.clear(); });
}

void ExcludeWindowAdd(quint32 windowId)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) { v.excludedWindows.append(windowId); });
}

void SetWatermark(const QString& path, int x, int y, int width, int height)
{
    EngineSettings::instance().change([&](EngineSettings::Values& v) {
        v.watermarkPath = path;
        v.watermarkRect = path.isEmpty() ? QRect() : QRect(x, y, width, height);
    });
    if (path.isEmpty())
        Log("Screencast", 1, "watermark off");
    else
        Log("Screencast", 1, "watermark %s at (%d,%d) %dx%d", qUtf8Printable(path), x, y, width, height);
}
