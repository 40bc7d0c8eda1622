// Audio-only recordings and the temporary files the engine keeps of the last one.

#include "Log.h"
#include "audio/AudioRecordFiles.h"
#include "audio/AudioRecorder.h"
#include "engine/ScreenCast.h"

using screencast::audio::AudioRecorder;
namespace AudioRecordFiles = screencast::audio::AudioRecordFiles;

CBasePtr<CAudioRecoderObject> scAudioRecord(
    CRecoderCallback* callback, bool systemSound, bool microphone, const QString& path)
{
    if (!path.isEmpty()) {
        // Audio recordings live in the engine's files; a file of the user's comes from scAudioConvert.
        Log("Screencast", 2, "scAudioRecord: recording into %s is not supported; pass no path", qUtf8Printable(path));
        return nullptr;
    }
    return CBasePtr<CAudioRecoderObject>(AudioRecorder::create(callback, systemSound, microphone));
}

double GetAudioRecordDuration()
{
    return AudioRecordFiles::DurationSeconds();
}

bool RestoreAudioRecordTempFiles()
{
    return AudioRecordFiles::Restore();
}

void DeleteAudioRecordTempFiles()
{
    AudioRecordFiles::Delete();
}
