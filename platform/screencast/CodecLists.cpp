// The codecs each container can take, from the encoders this FFmpeg build has.

#include "Log.h"
#include "engine/ScreenCast.h"

#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <array>
#include <initializer_list>
#include <vector>

namespace {

struct CodecEncoder {
    int codec;
    const char* encoder;
};

struct ContainerCodecs {
    std::initializer_list<CodecEncoder> video;
    std::initializer_list<CodecEncoder> audio;
};

// Indexed by OutputVideoFileType. ProRes 422 and 4444 are two profiles of one encoder.
// M4V (the ipod muxer) takes H.264 and AAC only.
const std::array<ContainerCodecs, 4> containerCodecs = { {
    { { { RP_H264, "libx264" }, { RP_HEVC, "libx265" } }, { { AudioCodec_AAC, "aac" } } },
    { { { RP_H264, "libx264" }, { RP_HEVC, "libx265" }, { RP_ProRes422, "prores_ks" }, { RP_ProRes4444, "prores_ks" } },
        { { AudioCodec_AAC, "aac" }, { AudioCodec_PCM16, "pcm_s16le" }, { AudioCodec_PCM24, "pcm_s24le" } } },
    { { { RP_H264, "libx264" } }, { { AudioCodec_AAC, "aac" } } },
    { { { RP_GIFCodec, "gif" } }, {} },
} };

// Appends the codecs whose encoder exists, then the 0 that ends the list.
void appendAvailable(std::vector<int>& list, std::initializer_list<CodecEncoder> candidates, QStringList& missing)
{
    for (const CodecEncoder& candidate : candidates) {
        if (avcodec_find_encoder_by_name(candidate.encoder))
            list.push_back(candidate.codec);
        else
            missing << QString::fromLatin1(candidate.encoder);
    }
    list.push_back(0);
}

std::array<std::vector<int>, 4> buildCodecLists()
{
    std::array<std::vector<int>, 4> lists;
    for (size_t type = 0; type < containerCodecs.size(); ++type) {
        QStringList missing;
        appendAvailable(lists[type], containerCodecs[type].video, missing);
        appendAvailable(lists[type], containerCodecs[type].audio, missing);
        if (!missing.isEmpty())
            Log("Screencast", 1, "output type %d: this FFmpeg has no encoder %s", int(type),
                qUtf8Printable(missing.join(QStringLiteral(", "))));
    }
    return lists;
}

} // namespace

const int* GetAVFormatCodecs(int fileType)
{
    // Built once: the encoders of a process never change, and callers keep the pointer.
    static const std::array<std::vector<int>, 4> lists = buildCodecLists();
    if (fileType < 0 || fileType >= int(lists.size())) {
        Log("Screencast", 2, "GetAVFormatCodecs: unknown output type %d", fileType);
        return nullptr;
    }
    return lists[size_t(fileType)].data();
}
