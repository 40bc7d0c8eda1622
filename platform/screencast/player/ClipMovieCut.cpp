/*
 * Cuts a clip into a movie file, copying the source's pictures where it can and encoding the rest.
 * A first pass over the packets yields a plan that says for each picture packet whether it is
 * decoded or copied; without a plan every picture of the clip is decoded and encoded as H.264. The
 * output is opened once the route is known, because the track's description depends on it. A
 * second pass from the same place then feeds pictures and sound to the writer. Whether m_plan is
 * set tells the later steps which route was taken.
 */
#include "player/ClipMovieCut.h"

#include "Log.h"
#include "player/ClipEncoderChoice.h"

#include <QFile>

#include <algorithm>
#include <cstring>

using screencast::player::ClipMovieCut;

namespace {

// Decoding one group of pictures for the pictures before the first copied
// key picture: more threads would each allocate pictures of their own and cost
// more than they save on so short a run.
constexpr int groupDecoderThreads = 2;
// AAC decodes a frame whole only after the one before it: the file is read
// from this much before the begin, so the first kept sample is right.
constexpr double soundPrerollS = 0.1;

// May still be AV_NOPTS_VALUE when the packet has neither time, so callers test for it.
int64_t timeOf(const AVPacket* packet)
{
    return packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
}

// A stream shaped like the source's, for its copied packets; null when out of memory.
screencast::AVCodecContextPtr copiedShape(
    const AVStream* source, const AVOutputFormat* format, const QByteArray& extradata)
{
    screencast::AVCodecContextPtr shape(avcodec_alloc_context3(nullptr));
    if (!shape || avcodec_parameters_to_context(shape.get(), source->codecpar) < 0)
        return nullptr;
    shape->time_base = source->time_base;
    // The source's tag where the container knows it (hvc1 stays hvc1), else the container's own.
    const unsigned tag = source->codecpar->codec_tag;
    // Tag 0 leaves the choice to the muxer.
    if (!tag || av_codec_get_id(format->codec_tag, tag) != source->codecpar->codec_id)
        shape->codec_tag = 0;
    // A null array means that the source's own extradata, already copied with the parameters,
    // stays.
    if (!extradata.isNull()) {
        av_freep(&shape->extradata);
        // FFmpeg requires the zeroed padding behind extradata, as its bit readers may read past
        // the end. The size set below leaves it out.
        shape->extradata = static_cast<uint8_t*>(av_mallocz(size_t(extradata.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!shape->extradata)
            return nullptr;
        std::memcpy(shape->extradata, extradata.constData(), size_t(extradata.size()));
        shape->extradata_size = int(extradata.size());
    }
    return shape;
}

} // namespace

// Begin and end are kept in the picture stream's time base, while the reading start stays in
// seconds and is held at 0: a clip from 0.05 s is read from 0.
ClipMovieCut::ClipMovieCut(ClipSource& source, const ClipCutRequest& request)
    : m_source(source)
    , m_request(request)
    , m_format(av_guess_format(request.muxer, nullptr, nullptr))
    , m_picture(source.picture())
    , m_beginTs(source.streamTime(request.beginS, source.picture()))
    , m_endTs(source.streamTime(request.endS, source.picture()))
    , m_readFromS(std::max(0.0, request.beginS - soundPrerollS))
{
}

ClipMovieCut::~ClipMovieCut() = default;

bool ClipMovieCut::run()
{
    if (!m_format) {
        Log("Screencast", 2, "clip: this FFmpeg has no muxer %s", m_request.muxer);
        return false;
    }
    // The order matters: the route and the sound decide which streams the output gets, and the
    // header must be written before any packet.
    if (!chooseRoute() || !openSound() || !openOutput() || !stream())
        return false;
    if (m_picturesEncoded + m_picturesCopied == 0) {
        Log("Screencast", 2, "clip: %.3f-%.3f s holds no picture of the file", m_request.beginS, m_request.endS);
        return false;
    }
    if (!m_writer->finish()) {
        // The writer is destroyed first, so that it no longer holds the file when it is removed.
        m_writer.reset();
        QFile::remove(m_request.target);
        return false;
    }
    Log("Screencast", 1, "clip: %.3f-%.3f s written to %s, %d pictures copied, %d encoded anew", m_request.beginS,
        m_request.endS, qUtf8Printable(m_request.target), m_picturesCopied, m_picturesEncoded);
    return true;
}

// Leaves either m_plan with m_copiedShape, plus an encoder if some pictures need one, or just an
// encoder for the whole clip. A null reason means that copying can go ahead.
bool ClipMovieCut::chooseRoute()
{
    const char* encodedBecause = notCopiedBecause();
    if (!encodedBecause) {
        const std::optional<std::vector<ClipPacketTime>> packets = survey();
        // A cancelled survey returns the packets it had so far, which must not be planned as if
        // they were the whole range.
        if (m_request.isCancelled())
            return false;
        if (!packets)
            encodedBecause = "their packets tell no times";
        else if (packets->empty()
            || packets->back().pts + std::max<int64_t>(packets->back().duration, 1) <= m_beginTs) {
            // The survey starts before the begin, so finding packets is not enough: the last one
            // must reach past the begin. A length of 0 counts as 1, so a last picture at 900
            // without a length holds nothing for a begin at 901.
            Log("Screencast", 2, "clip: %.3f-%.3f s holds no picture of the file", m_request.beginS, m_request.endS);
            return false;
        } else {
            encodedBecause = planCopy(*packets);
        }
        if (!encodedBecause)
            return true;
    }
    Log("Screencast", 1, "clip: every %s picture is encoded anew as H.264: %s",
        avcodec_get_name(m_picture->codecpar->codec_id), encodedBecause);
    QString error;
    m_encoder = ClipPictureEncoder::open(StandaloneH264(m_picture), &error);
    if (!m_encoder)
        Log("Screencast", 2, "clip: %s", qUtf8Printable(error));
    return m_encoder != nullptr;
}

const char* ClipMovieCut::planCopy(const std::vector<ClipPacketTime>& packets)
{
    m_plan = PlanCut(packets, m_beginTs, m_endTs);
    if (!m_plan)
        return "no sequence begins before the begin";
    if (m_plan->encodes(m_beginTs)) {
        if (openMatchingEncoder())
            return nullptr;
    } else {
        // Nothing is encoded: the track's record stays the source's.
        m_copiedShape = copiedShape(m_picture, m_format, QByteArray());
        if (m_copiedShape)
            return nullptr;
    }
    // Decoding, picture handling and finishing all take a set plan to mean copying, so it must go
    // before the clip is encoded whole.
    m_plan.reset();
    return "no encoder makes pictures that join them";
}

const char* ClipMovieCut::notCopiedBecause()
{
    const AVCodecParameters* codec = m_picture->codecpar;
    // Anything but 1 counts as a refusal, including the negative answer FFmpeg gives when it does
    // not know.
    if (avformat_query_codec(m_format, codec->codec_id, FF_COMPLIANCE_NORMAL) != 1)
        return "the container does not take them";
    // Copied packets are written with dts equal to pts, which holds only when pictures are decoded
    // in the order shown.
    if (codec->video_delay > 0)
        return "they are decoded in another order than shown";
    // H.264 and HEVC are cut where a sequence begins, which shows in the units
    // after their lengths, as the track's record has them.
    if (codec->codec_id == AV_CODEC_ID_H264 || codec->codec_id == AV_CODEC_ID_HEVC) {
        // Other codecs leave m_record empty. Their key flags are then taken as they are, and no
        // matching encoder is sought, so they are copied only where the plan encodes nothing.
        m_record = ParseConfigRecord(codec->codec_id, codec->extradata, codec->extradata_size);
        if (!m_record)
            return "their track keeps no record of its parameter sets";
    }
    return nullptr;
}

// Lists the picture packets from the reading start up to and including the first one at or after
// the end. Null means that the seek failed or a picture has no time. It starts where stream()
// starts, so that the plan's entries meet the same packets in the same order.
std::optional<std::vector<screencast::player::ClipPacketTime>> ClipMovieCut::survey()
{
    if (!m_source.seekBefore(m_readFromS))
        return std::nullopt;
    std::vector<ClipPacketTime> packets;
    AVPacketPtr packet(av_packet_alloc());
    while (packet && !m_request.isCancelled() && m_source.read(packet.get()) >= 0) {
        const int64_t pts = timeOf(packet.get());
        const bool picture = packet->stream_index == m_picture->index;
        // Must be worked out before the packet is released, as beginsSequence() reads its data.
        const ClipPacketTime time { pts, packet->duration, picture && beginsSequence(packet.get()) };
        av_packet_unref(packet.get());
        if (!picture)
            continue;
        if (pts == AV_NOPTS_VALUE)
            return std::nullopt;
        packets.push_back(time);
        if (pts >= m_endTs)
            return packets;
    }
    // The file's last picture lasts until the stream ends.
    const int64_t endTs = m_source.pictureEndTs();
    // Lengthens the last picture but never shortens it: at 900 with length 10 and a stream end of
    // 950 it becomes 50.
    if (!packets.empty() && endTs != AV_NOPTS_VALUE)
        packets.back().duration = std::max(packets.back().duration, endTs - packets.back().pts);
    return packets;
}

bool ClipMovieCut::beginsSequence(const AVPacket* packet) const
{
    if (!(packet->flags & AV_PKT_FLAG_KEY))
        return false;
    // Other key pictures stand alone: MP4 marks an H.264 picture from which
    // decoding can recover as a key picture too, but what follows it may lean
    // on pictures before it.
    return !m_record || BeginsSequence(m_picture->codecpar->codec_id, packet->data, packet->size, m_record->lengthSize);
}

// Takes the first candidate that opens and whose parameter sets can share a track with the
// source's, and sets m_copiedShape, m_lengthSize and m_encoder together. False sends the caller to
// encoding the whole clip.
bool ClipMovieCut::openMatchingEncoder()
{
    if (!m_record)
        return false;
    const AVCodecParameters* codec = m_picture->codecpar;
    int unusedId = 0;
    // One above the highest id in use: with ids 0 and 3 the encoder gets 4, and with no sets it
    // gets 0.
    for (const QByteArray& set : m_record->parameterSets)
        unusedId = std::max(unusedId, H264ParameterSetId(set) + 1);
    const QByteArray sourceRecord(reinterpret_cast<const char*>(codec->extradata), codec->extradata_size);
    for (const ClipEncoderSettings& settings : MatchingEncoders(m_picture, unusedId)) {
        QString error;
        std::unique_ptr<ClipPictureEncoder> encoder = ClipPictureEncoder::open(settings, &error);
        if (!encoder) {
            Log("Screencast", 1, "clip: %s", qUtf8Printable(error));
            continue;
        }
        const AVCodecContext* opened = encoder->context();
        const std::vector<QByteArray> units = SplitAnnexB(opened->extradata, opened->extradata_size);
        QByteArray extradata;
        // H.264 extends the source's record with the encoder's sets. For HEVC the sets must be
        // equal, and the source's record is kept unchanged. An empty result means this encoder
        // does not fit, and the next is tried.
        if (codec->codec_id == AV_CODEC_ID_H264) {
            const H264ParameterSets sets = FindH264ParameterSets(units);
            extradata = AvcRecordWith(sourceRecord, sets.sps, sets.pps);
        } else if (ParameterSets(codec->codec_id, units) == m_record->parameterSets) {
            extradata = sourceRecord;
        }
        if (extradata.isEmpty())
            continue;
        m_copiedShape = copiedShape(m_picture, m_format, extradata);
        // A track has one record and so one length size: the encoder's units need the same prefix
        // as the copied ones.
        m_lengthSize = m_record->lengthSize;
        m_encoder = std::move(encoder);
        return m_copiedShape != nullptr;
    }
    return false;
}

bool ClipMovieCut::openSound()
{
    const AVStream* sound = m_source.sound();
    if (!sound)
        return true;
    QString error;
    // Begin and end are converted anew because the sound stream has a time base of its own.
    m_sound = ClipSoundCut::open(sound, m_format, m_source.streamTime(m_request.beginS, sound),
        m_source.streamTime(m_request.endS, sound), &error);
    // The pictures are what a clip is for: it goes without sound it cannot carry.
    if (!m_sound)
        Log("Screencast", 2, "clip: the sound is left out: %s", qUtf8Printable(error));
    return true;
}

bool ClipMovieCut::openOutput()
{
    // Players start a movie with its index in front before it is all read.
    const OptionList options = { { "movflags", QStringLiteral("+faststart") } };
    QString error;
    m_writer = MediaFileWriter::create(m_request.target, m_request.muxer, options, &error);
    if (!m_writer) {
        Log("Screencast", 2, "clip: %s", qUtf8Printable(error));
        return false;
    }
    // When copying, the copied shape describes the track even if an encoder exists, because its
    // record has to serve both kinds of picture.
    m_pictureIndex = m_writer->addStream(m_copiedShape ? m_copiedShape.get() : m_encoder->context());
    if (m_encoder)
        m_encoder->setOutput(m_writer.get(), m_pictureIndex, m_copiedShape ? m_lengthSize : 0);
    // Stays 0 without sound, so the check below then depends on the picture stream alone.
    int soundIndex = 0;
    if (m_sound) {
        soundIndex = m_writer->addStream(m_sound->encoder());
        m_sound->setOutput(m_writer.get(), soundIndex);
    }
    if (m_pictureIndex < 0 || soundIndex < 0) {
        Log("Screencast", 2, "clip: %s takes no such stream", m_request.muxer);
        return false;
    }
    return m_writer->writeHeader();
}

bool ClipMovieCut::stream()
{
    // The survey has moved the source, so it is set back to the same start.
    if (!m_source.seekBefore(m_readFromS))
        return false;
    AVPacketPtr packet(av_packet_alloc());
    while (packet && !m_request.isCancelled()) {
        // Sound and pictures seldom end on the same packet, so reading goes on until both have
        // what they need.
        if (m_picturesDone && (!m_sound || m_sound->complete()))
            break;
        const int result = m_source.read(packet.get());
        if (result == AVERROR_EXIT)
            return false;
        // The end of the file, or another read error, ends the loop but not the cut: what the
        // decoder and encoder still hold is written below.
        if (result < 0)
            break;
        const bool taken = packet->stream_index == m_picture->index ? takePicture(packet.get())
                                                                    : !m_sound || m_sound->take(packet.get());
        av_packet_unref(packet.get());
        if (!taken)
            return false;
    }
    if (!packet || m_request.isCancelled())
        return false;
    // The pictures may have been finished during the loop already; the call then does nothing
    // more.
    return finishPictures() && (!m_sound || m_sound->finish()) && !m_writer->failed();
}

bool ClipMovieCut::takePicture(AVPacket* packet)
{
    // Picture packets still arrive while the sound is being completed, and are passed over.
    if (m_picturesDone)
        return true;
    const int64_t pts = timeOf(packet);
    if (pts != AV_NOPTS_VALUE && m_endTs > m_beginTs)
        m_request.reportProgress(double(pts - m_beginTs) / double(m_endTs - m_beginTs));
    if (!m_plan) {
        if (!decodePicture(packet))
            return false;
        // A decoder may give pictures later than their packets, so the window decides when the end
        // is reached, not the packet's time.
        if (!m_window->complete())
            return true;
        m_picturesDone = true;
        return finishPictures();
    }
    // Each picture packet uses up one entry of the plan. The index stays in range because
    // m_picturesDone is set with the last entry.
    const ClipCutPlan::Packet& step = m_plan->packets[m_nextStep++];
    // The plan fits only if both passes see the same packets. One packet more or less would shift
    // every later step, so the cut stops at the first difference.
    if (pts != step.pts) {
        Log("Screencast", 2, "clip: the file reads otherwise the second time, at %lld", static_cast<long long>(pts));
        return false;
    }
    bool taken = true;
    if (step.step == ClipStep::Decode)
        taken = decodePicture(packet);
    else if (step.step == ClipStep::Copy)
        taken = finishPictures() && copyPicture(packet);
    if (m_nextStep == m_plan->packets.size()) {
        m_picturesDone = true;
        taken = taken && finishPictures();
    }
    return taken;
}

bool ClipMovieCut::copyPicture(AVPacket* packet)
{
    // takePicture() has already moved on to the next entry, so this packet's is the one before.
    const ClipCutPlan::Packet& step = m_plan->packets[m_nextStep - 1];
    packet->pts = step.clipPts;
    packet->dts = step.clipPts;
    packet->duration = step.clipDuration;
    // The byte position in the source means nothing in the new file.
    packet->pos = -1;
    m_writer->write(packet, m_pictureIndex, m_picture->time_base);
    ++m_picturesCopied;
    return !m_writer->failed();
}

bool ClipMovieCut::decodePicture(const AVPacket* packet)
{
    // Opened at the first packet that needs decoding, so a plan that only copies never has a
    // decoder.
    if (!m_decoder) {
        QString error;
        m_decoder = ClipDecoder::open(m_picture, m_plan ? groupDecoderThreads : 0, &error);
        if (!m_decoder) {
            Log("Screencast", 2, "clip: %s", qUtf8Printable(error));
            return false;
        }
        // With a plan the window closes where copying takes over, otherwise at the end of the
        // clip.
        const int64_t untilTs = m_plan ? m_plan->encodedUntil : m_endTs;
        m_window = std::make_unique<ClipPictureWindow>(
            m_beginTs, untilTs, [this](AVFrame* picture, int64_t clipPts, int64_t clipDuration) {
                return showPicture(picture, clipPts, clipDuration);
            });
    }
    return m_decoder->decode(packet, [this](AVFrame* picture) { return m_window->take(picture); });
}

bool ClipMovieCut::showPicture(AVFrame* picture, int64_t clipPts, int64_t clipDuration)
{
    ++m_picturesEncoded;
    return m_encoder->encode(picture, clipPts, clipDuration);
}

// Drains the decoder, gives the last picture its length and then empties the encoder, in that
// order, as each stage may pass pictures to the next. A cut that only copies has no encoder and
// nothing to do here.
bool ClipMovieCut::finishPictures()
{
    if (m_encodingDone || !m_encoder)
        return true;
    // Set before the work, since this is called from several places and neither decoder nor
    // encoder may be ended twice.
    m_encodingDone = true;
    if (m_decoder) {
        // A null packet makes the decoder give out the pictures it still holds. A complete window
        // needs none of them.
        if (!m_window->complete()
            && !m_decoder->decode(nullptr, [this](AVFrame* picture) { return m_window->take(picture); }))
            return false;
        // Encoded pictures before copied ones last until the first copied one;
        // the file's last picture until the stream ends.
        if (!m_window->finish(m_plan ? m_plan->encodedUntil : m_source.pictureEndTs()))
            return false;
    }
    return m_encoder->finish();
}
