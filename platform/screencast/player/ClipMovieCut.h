#pragma once

#include "core/FfmpegPtr.h"
#include "output/MediaFileWriter.h"
#include "player/ClipCutPlan.h"
#include "player/ClipCutRequest.h"
#include "player/ClipDecoder.h"
#include "player/ClipNalUnits.h"
#include "player/ClipPictureEncoder.h"
#include "player/ClipPictureWindow.h"
#include "player/ClipSoundCut.h"
#include "player/ClipSource.h"

#include <memory>
#include <optional>
#include <vector>

namespace screencast::player {

// Cuts a clip into an MP4, MOV or M4V file. Where the container takes the
// source's pictures and they are decoded in the order shown, packets are
// copied and only the pictures before the first key picture of the clip are
// encoded anew, with an encoder matched to the source (ClipCutPlan). Otherwise
// every picture of the clip is encoded anew as H.264. The sound is cut at the
// sample (ClipSoundCut). The file is a plain movie with its index in front.
// A cut that fails or is cancelled leaves no file.
class ClipMovieCut {
public:
    ClipMovieCut(ClipSource& source, const ClipCutRequest& request);
    ~ClipMovieCut();

    bool run();

private:
    bool chooseRoute();
    // Why the source's packets cannot be copied; null when they can.
    const char* notCopiedBecause();
    std::optional<std::vector<ClipPacketTime>> survey();
    // Plans copying the packets; why every picture is encoded anew instead, or null.
    const char* planCopy(const std::vector<ClipPacketTime>& packets);
    bool beginsSequence(const AVPacket* packet) const;
    bool openMatchingEncoder();
    bool openSound();
    bool openOutput();
    bool stream();
    bool takePicture(AVPacket* packet);
    bool copyPicture(AVPacket* packet);
    bool decodePicture(const AVPacket* packet);
    bool finishPictures();
    bool showPicture(AVFrame* picture, int64_t clipPts, int64_t clipDuration);

    ClipSource& m_source;
    const ClipCutRequest& m_request;
    const AVOutputFormat* m_format = nullptr;
    AVStream* const m_picture;
    const int64_t m_beginTs; // of the picture stream
    const int64_t m_endTs;
    const double m_readFromS; // reading starts at the key picture before

    // H.264 and HEVC only: the parameter sets and unit lengths of the source's track.
    std::optional<ClipConfigRecord> m_record;
    // Set when packets are copied; the next of its packets to come.
    std::optional<ClipCutPlan> m_plan;
    size_t m_nextStep = 0;
    // The copied stream's shape: the source's, with the parameter sets of
    // the pictures encoded anew, whose units are then lengthSize-prefixed.
    AVCodecContextPtr m_copiedShape;
    int m_lengthSize = 0;

    std::unique_ptr<ClipDecoder> m_decoder;
    std::unique_ptr<ClipPictureWindow> m_window;
    std::unique_ptr<ClipPictureEncoder> m_encoder;
    std::unique_ptr<ClipSoundCut> m_sound;
    std::unique_ptr<MediaFileWriter> m_writer;
    int m_pictureIndex = -1;
    bool m_encodingDone = false;
    bool m_picturesDone = false;
    int m_picturesEncoded = 0;
    int m_picturesCopied = 0;
};

} // namespace screencast::player
