#pragma once

#include "player/ClipPictureEncoder.h"

#include <vector>

namespace screencast::player {

// The encoders of a clip's pictures.

// Encoders, best first, whose pictures can stand in a stream between packets
// copied from the source: same codec, profile, level, size, pixel format and
// time base. Each must still be checked once open: H.264 pictures name
// parameter sets of their own (h264ParameterSetId, one the source does not
// use), which join the source's in the track's header; HEVC pictures must come
// with parameter sets equal to the source's, which the engine's own settings
// give. Empty for a codec that cannot be matched.
std::vector<ClipEncoderSettings> MatchingEncoders(const AVStream* source, int h264ParameterSetId);

// H.264 as every movie container takes it, for pictures that cannot be copied.
ClipEncoderSettings StandaloneH264(const AVStream* source);

// GIF pictures of one palette, timed in hundredths of a second as the format counts.
ClipEncoderSettings GifPictures(int width, int height);

// The source's frame rate as an encoder's rate control needs it.
AVRational NominalFrameRate(const AVStream* source);

} // namespace screencast::player
