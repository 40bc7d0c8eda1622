// Audio-only recordings and the temporary files the engine keeps of the last one.

#include "SkippedCalls.h"
#include "engine/ScreenCast.h"

using screencast::LogSkippedOnce;

CBasePtr<CAudioRecoderObject> scAudioRecord(
    CRecoderCallback* callback, bool systemSound, bool microphone, const QString& path)
{
    LogSkippedOnce("scAudioRecord");
    return nullptr;
}

double GetAudioRecordDuration()
{
    LogSkippedOnce("GetAudioRecordDuration");
    return 0.0;
}

bool RestoreAudioRecordTempFiles()
{
    LogSkippedOnce("RestoreAudioRecordTempFiles");
    return false;
}

void DeleteAudioRecordTempFiles()
{
    LogSkippedOnce("DeleteAudioRecordTempFiles");
}
