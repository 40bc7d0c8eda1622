#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace screencast::player {

// The NAL units of H.264 and HEVC pictures as encoders hand them out (start
// codes) and as MP4 and MOV store them (each after its length), and the
// configuration record of an MP4 track that holds the parameter sets.

// The units between start codes, without them.
std::vector<QByteArray> SplitAnnexB(const uint8_t* data, int size);

// Whether the unit is a parameter set (H.264 SPS and PPS; HEVC VPS, SPS and PPS).
bool IsParameterSet(AVCodecID codec, const QByteArray& unit);

// The units, parameter sets left out (they live in the track's record), each
// after its length in lengthSize bytes.
QByteArray LengthPrefixed(AVCodecID codec, const std::vector<QByteArray>& units, int lengthSize);

// Whether a packet (units after their lengths) begins a coded sequence of its
// own, so that what came before it does not matter: an H.264 IDR picture, an
// HEVC random access picture (after an end of sequence for a CRA).
bool BeginsSequence(AVCodecID codec, const uint8_t* data, int size, int lengthSize);

// The unit that ends a coded sequence: the picture after it begins one of its own.
QByteArray EndOfSequence(AVCodecID codec);

// An avcC or hvcC record: the length size of the track's units and its parameter sets.
struct ClipConfigRecord {
    int lengthSize = 4;
    std::vector<QByteArray> parameterSets;
};
// Null for extradata that is no such record (start codes, or too short).
std::optional<ClipConfigRecord> ParseConfigRecord(AVCodecID codec, const uint8_t* data, int size);

// The parameter sets among the units, in their order.
std::vector<QByteArray> ParameterSets(AVCodecID codec, const std::vector<QByteArray>& units);

// The first SPS and PPS among H.264 units; an empty one when it is missing.
struct H264ParameterSets {
    QByteArray sps;
    QByteArray pps;
};
H264ParameterSets FindH264ParameterSets(const std::vector<QByteArray>& units);

// The id of an H.264 sequence or picture parameter set; -1 when unreadable.
int H264ParameterSetId(const QByteArray& unit);

// The avcC record with one more SPS and PPS, for pictures encoded anew beside
// the copied ones: the new pair must carry ids the record does not use yet.
// Empty when the record cannot take them.
QByteArray AvcRecordWith(const QByteArray& avcC, const QByteArray& sps, const QByteArray& pps);

} // namespace screencast::player
