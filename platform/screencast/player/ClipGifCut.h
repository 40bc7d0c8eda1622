#pragma once

#include "core/FfmpegPtr.h"
#include "output/MediaFileWriter.h"
#include "player/ClipCutRequest.h"
#include "player/ClipFilterGraph.h"
#include "player/ClipPictureEncoder.h"
#include "player/ClipSource.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace screencast::player {

// Cuts a clip into an animated GIF with one palette for the whole file: the
// clip is decoded twice, first to count its colours (palettegen), then to map
// every picture onto the palette made of them (paletteuse) and encode it.
// Nothing but the palette is kept between the two, whatever the clip's length.
// Pictures are timed in hundredths of a second, as GIF counts; a picture too
// short for players to show as long as it lasts is left out. A cut that fails
// or is cancelled leaves no file.
class ClipGifCut {
public:
    ClipGifCut(ClipSource& source, const ClipCutRequest& request);
    ~ClipGifCut();

    bool run();

private:
    // Receives each picture of the clip with its time and length in hundredths of a second.
    using Show = std::function<bool(AVFrame* picture, int64_t startCs, int64_t durationCs)>;

    bool decodeClip(const Show& show, double progressFrom, double progressTo);
    bool countColours(AVFrame* picture, int64_t startCs, int64_t durationCs);
    bool openOutput();
    bool encode(AVFrame* picture, int64_t startCs);
    bool encodeMapped();

    ClipSource& m_source;
    const ClipCutRequest& m_request;
    std::unique_ptr<ClipFilterGraph> m_counting;
    AVFramePtr m_palette;
    std::unique_ptr<ClipFilterGraph> m_mapping;
    std::deque<int64_t> m_durationsCs; // of the pictures in the mapping, in order
    std::unique_ptr<ClipPictureEncoder> m_encoder;
    std::unique_ptr<MediaFileWriter> m_writer;
    int m_width = 0;
    int m_height = 0;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    // Where each picture starts, and where the last one ends; then the
    // pictures long enough to be shown, by their start, with how long each is.
    std::vector<int64_t> m_startsCs;
    int64_t m_endCs = 0;
    std::map<int64_t, int64_t> m_shownCs;
};

} // namespace screencast::player
