#pragma once

#include "core/FfmpegPtr.h"

#include <QString>

#include <atomic>
#include <deque>
#include <memory>

namespace screencast::player {

class ClipDecoder;
class ClipSource;

// The pictures of a movie file as it shows them: a picture lasts until the
// next one starts, however long the recording held it. Decodes forward from
// where it is, and seeks only when that is behind or far away.
class MoviePictures {
public:
    // Null, with error filled, for a file that holds no picture this FFmpeg decodes.
    static std::unique_ptr<MoviePictures> open(const QString& path, const std::atomic<bool>& cancelled, QString* error);
    ~MoviePictures();

    const AVStream* stream() const;
    // The picture shown at positionS: the last one that starts at or before
    // it, or the first one before the first. Null when none decodes.
    const AVFrame* pictureAt(double positionS);
    // The same for a playing movie: null when the picture shown at positionS is
    // the one shown before. The pictures passed on the way are not returned:
    // a late picture is dropped.
    const AVFrame* playTo(double positionS);
    // When the picture after the one shown starts; none at the end or when
    // not decoded yet.
    double nextS() const { return m_next ? m_nextS : -1.0; }

private:
    MoviePictures() = default;
    // Moves the shown picture on to the one at positionS; true when it changed.
    bool moveTo(double positionS);
    // The next picture into m_next; false at the end of the file.
    bool decodeNext();
    void seekBefore(double positionS);

    std::unique_ptr<ClipSource> m_source;
    std::unique_ptr<ClipDecoder> m_decoder;
    AVPacketPtr m_packet;
    // Pictures out of the decoder, not yet taken as the next.
    std::deque<AVFramePtr> m_decoded;
    AVFramePtr m_shown;
    double m_shownS = 0.0;
    AVFramePtr m_next;
    double m_nextS = 0.0;
    bool m_drained = false; // the decoder has given all it had at the end of the file
};

} // namespace screencast::player
