// Playback, trimming, export and audio conversion.

#include "core/SkippedCalls.h"
#include "engine/ScreenCast.h"

using screencast::LogSkippedOnce;

CBasePtr<CAVPlayerObject> CreateAVPlayer(CAVPlayerCallback* callback, const QString& path, QWidget* view)
{
    LogSkippedOnce("CreateAVPlayer");
    return nullptr;
}

CBasePtr<CAudioPlayerObject> CreateAudioPlayer(CAVPlayerCallback* callback, QWidget* view)
{
    LogSkippedOnce("CreateAudioPlayer");
    return nullptr;
}

CBasePtr<CAudioConvertObject> scAudioConvert(
    CAudioConvertCallback* callback, const QString& path, int fileType, int quality)
{
    LogSkippedOnce("scAudioConvert");
    return nullptr;
}
