// Playback, trimming, export and audio conversion.

#include "engine/ScreenCast.h"
#include "player/AudioConversion.h"
#include "player/AudioPlayer.h"
#include "player/VideoPlayer.h"

using screencast::player::AudioConverter;
using screencast::player::AudioPlayer;
using screencast::player::VideoPlayer;

// The file to play and the widget are both handed over at creation.
CBasePtr<CAVPlayerObject> CreateAVPlayer(CAVPlayerCallback* callback, const QString& path, QWidget* view)
{
    return CBasePtr<CAVPlayerObject>(VideoPlayer::create(callback, path, view));
}

// Unlike CreateAVPlayer, this takes no path, so creating the player does not yet name a file.
CBasePtr<CAudioPlayerObject> CreateAudioPlayer(CAVPlayerCallback* callback, QWidget* view)
{
    return CBasePtr<CAudioPlayerObject>(AudioPlayer::create(callback, view));
}

CBasePtr<CAudioConvertObject> scAudioConvert(
    CAudioConvertCallback* callback, const QString& path, int fileType, int quality)
{
    // The type and quality go to the converter as they are; no range is checked here.
    return CBasePtr<CAudioConvertObject>(AudioConverter::create(callback, path, fileType, quality));
}
