// The codecs each container can take, from the encoders this FFmpeg build has.

#include "Log.h"
#include "engine/ScreenCast.h"
#include "output/CodecTable.h"

#include <QStringList>

#include <array>
#include <vector>

using screencast::RecordingCodec;

namespace {

// Appends the container's codecs of one stream whose encoder exists, then the 0 that ends the list.
void appendAvailable(std::vector<int>& list, int fileType, RecordingCodec::Stream stream, QStringList& missing)
{
    for (const RecordingCodec& row : screencast::RecordingCodecs) {
        if (row.stream != stream || !row.takenBy(fileType))
            continue;
        if (screencast::HasEncoder(row))
            list.push_back(row.codec);
        else
            missing << QString::fromLatin1(row.encoder);
    }
    list.push_back(0);
}

std::array<std::vector<int>, screencast::ContainerCount> buildCodecLists()
{
    std::array<std::vector<int>, screencast::ContainerCount> lists;
    for (int type = 0; type < screencast::ContainerCount; ++type) {
        QStringList missing;
        appendAvailable(lists[size_t(type)], type, RecordingCodec::Stream::Picture, missing);
        appendAvailable(lists[size_t(type)], type, RecordingCodec::Stream::Sound, missing);
        if (!missing.isEmpty())
            Log("Screencast", 1, "output type %d: this FFmpeg has no encoder %s", type,
                qUtf8Printable(missing.join(QStringLiteral(", "))));
    }
    return lists;
}

} // namespace

const int* GetAVFormatCodecs(int fileType)
{
    // Built once: the encoders of a process never change, and callers keep the pointer.
    static const std::array<std::vector<int>, screencast::ContainerCount> lists = buildCodecLists();
    if (fileType < 0 || fileType >= int(lists.size())) {
        Log("Screencast", 2, "GetAVFormatCodecs: unknown output type %d", fileType);
        return nullptr;
    }
    return lists[size_t(fileType)].data();
}
