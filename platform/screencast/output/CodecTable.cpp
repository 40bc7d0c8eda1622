#include "output/CodecTable.h"

#include "Log.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// The sound track falls back to AAC when its container takes nothing else; a
// table without it would not compile.
constexpr const screencast::RecordingCodec& Aac
    = *screencast::FindRecordingCodec(screencast::RecordingCodec::Stream::Sound, AudioCodec_AAC);

} // namespace

bool screencast::HasEncoder(const RecordingCodec& codec)
{
    return avcodec_find_encoder_by_name(codec.encoder) != nullptr;
}

const screencast::RecordingCodec& screencast::ChooseSoundCodec(int fileType, int requested)
{
    const RecordingCodec* first = nullptr;
    for (const RecordingCodec& row : RecordingCodecs) {
        if (row.stream != RecordingCodec::Stream::Sound || !row.takenBy(fileType) || !HasEncoder(row))
            continue;
        if (row.codec == requested)
            return row;
        if (!first)
            first = &row;
    }
    Log("Screencast", 1, "sound track: output type %d takes no sound codec %d", fileType, requested);
    return first ? *first : Aac;
}
