/*
 * Cuts sound to a range of samples and encodes it again. open prepares the decoder and encoder,
 * and setOutput has to follow before the first take, or encoded packets are dropped. Each packet
 * then runs through the decoder, trim, the filter graph and the encoder to the writer. Reaching
 * the end sample sets m_complete, which makes trim call finish by itself and turns later packets
 * into successful no-ops. finish releases the encoder, so encoder() is null from then on.
 */
#include "player/ClipSoundCut.h"

#include "Log.h"
#include "output/EncoderDrain.h"
#include "output/MediaFileWriter.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>

using screencast::player::ClipSoundCut;

namespace {

// The rate of AAC made from a source whose own rate is unknown or that was not
// AAC: the engine's AAC rate for its high quality.
constexpr int64_t fallbackAacBitRate = 192000;
// For a source whose rate the encoder does not take.
constexpr int fallbackSampleRate = 48000;

bool isPcm(AVCodecID codec)
{
    // The prefix keeps compressed relatives out: pcm_s16le matches, an adpcm_ name does not.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    return descriptor && descriptor->type == AVMEDIA_TYPE_AUDIO && QByteArray(descriptor->name).startsWith("pcm_");
}

int sampleRateFor(const AVCodec* codec, int sourceRate)
{
    // No list means the encoder states no limit, so the source's rate stands. A list ends with 0:
    // a source at 44100 keeps its rate if 44100 is listed, and otherwise becomes 48000.
    if (!codec->supported_samplerates)
        return sourceRate;
    for (const int* rate = codec->supported_samplerates; *rate; ++rate) {
        if (*rate == sourceRate)
            return sourceRate;
    }
    return fallbackSampleRate;
}

// The layout with its channels named: files may give only a channel count,
// which filters do not take; it becomes the usual layout of that many channels.
void namedLayout(const AVChannelLayout& layout, AVChannelLayout* named)
{
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(named, layout.nb_channels);
    else
        av_channel_layout_copy(named, &layout);
}

void channelLayoutFor(const AVCodec* codec, const AVChannelLayout& source, AVChannelLayout* chosen)
{
    AVChannelLayout wanted {};
    namedLayout(source, &wanted);
    // An encoder without a list is taken to accept the source's layout. A list ends with an entry
    // of no channels, and a layout that is not in it is mixed to stereo.
    bool taken = !codec->ch_layouts;
    for (const AVChannelLayout* layout = codec->ch_layouts; layout && layout->nb_channels; ++layout)
        taken = taken || av_channel_layout_compare(layout, &wanted) == 0;
    if (taken)
        av_channel_layout_copy(chosen, &wanted);
    else
        av_channel_layout_default(chosen, 2);
    // A layout may own memory for a custom channel map, so the local copy is released after chosen
    // has its own.
    av_channel_layout_uninit(&wanted);
}

QString layoutName(const AVChannelLayout& layout)
{
    char name[64] = {};
    av_channel_layout_describe(&layout, name, sizeof(name));
    return QString::fromLatin1(name);
}

} // namespace

std::unique_ptr<ClipSoundCut> ClipSoundCut::open(
    const AVStream* source, const AVOutputFormat* container, int64_t beginTs, int64_t endTs, QString* error)
{
    std::unique_ptr<ClipSoundCut> cut(new ClipSoundCut);
    cut->m_decoder = ClipDecoder::open(source, 0, error);
    if (!cut->m_decoder || !cut->openEncoder(source, container, error))
        return nullptr;
    cut->m_sourceTimeBase = source->time_base;
    cut->m_sourceRate = source->codecpar->sample_rate;
    // openEncoder has already refused a rate of 0 or less, so this time base is valid. The cut is
    // counted in samples at the source's rate, not the encoder's: with a time base of 1/90000 and
    // a rate of 48000, a beginTs of 180000 becomes sample 96000.
    const AVRational sampleTime { 1, cut->m_sourceRate };
    cut->m_beginSample = av_rescale_q(beginTs, source->time_base, sampleTime);
    cut->m_endSample = av_rescale_q(endTs, source->time_base, sampleTime);
    return cut;
}

ClipSoundCut::~ClipSoundCut() = default;

bool ClipSoundCut::openEncoder(const AVStream* source, const AVOutputFormat* container, QString* error)
{
    const AVCodecParameters* sourceCodec = source->codecpar;
    // The query answers 1 for yes, 0 for no and a negative value when the container cannot tell.
    // Only a clear yes keeps PCM, the rest goes to AAC.
    const bool keepPcm = isPcm(sourceCodec->codec_id)
        && avformat_query_codec(container, sourceCodec->codec_id, FF_COMPLIANCE_NORMAL) == 1;
    const AVCodec* codec = keepPcm ? avcodec_find_encoder(sourceCodec->codec_id) : avcodec_find_encoder_by_name("aac");
    if (!codec || sourceCodec->sample_rate <= 0) {
        *error = QStringLiteral("no sound encoder for %1")
                     .arg(QString::fromLatin1(avcodec_get_name(sourceCodec->codec_id)));
        return false;
    }
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_encoder) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    AVCodecContext* encoder = m_encoder.get();
    // The encoder's first listed format is used whatever the source has, since the converter later
    // brings the sound to the format, rate and layout chosen here.
    encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AVSampleFormat(sourceCodec->format);
    encoder->sample_rate = sampleRateFor(codec, sourceCodec->sample_rate);
    encoder->time_base = AVRational { 1, encoder->sample_rate };
    channelLayoutFor(codec, sourceCodec->ch_layout, &encoder->ch_layout);
    // PCM needs no bit rate: it follows from the rate, format and channels.
    if (!keepPcm) {
        const bool wasAac = sourceCodec->codec_id == AV_CODEC_ID_AAC && sourceCodec->bit_rate > 0;
        encoder->bit_rate = wasAac ? sourceCodec->bit_rate : fallbackAacBitRate;
    }
    // Every movie container keeps the codec's headers apart from the sound.
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(encoder, codec, nullptr);
    if (result < 0) {
        *error = QStringLiteral("%1 does not open: %2").arg(QString::fromLatin1(codec->name), FfmpegErrorText(result));
        return false;
    }
    return true;
}

void ClipSoundCut::setOutput(MediaFileWriter* writer, int streamIndex)
{
    m_writer = writer;
    m_streamIndex = streamIndex;
}

// Called by trim for the first sound it keeps, because the decoder's context may not tell the real
// sample format before something has been decoded.
bool ClipSoundCut::openConverter(QString* error)
{
    const AVCodecContext* decoded = m_decoder->context();
    AVChannelLayout layout {};
    namedLayout(decoded->ch_layout, &layout);
    // Sound enters with its time counted in samples, hence a time base of one over the rate.
    const QString input
        = QStringLiteral("time_base=1/%1:sample_rate=%1:sample_fmt=%2:channel_layout=%3")
              .arg(decoded->sample_rate)
              .arg(QString::fromLatin1(av_get_sample_fmt_name(decoded->sample_fmt)), layoutName(layout));
    av_channel_layout_uninit(&layout);
    const QString output = QStringLiteral("sample_fmts=%1:sample_rates=%2:channel_layouts=%3")
                               .arg(QString::fromLatin1(av_get_sample_fmt_name(m_encoder->sample_fmt)))
                               .arg(m_encoder->sample_rate)
                               .arg(layoutName(m_encoder->ch_layout));
    m_graph.reset(avfilter_graph_alloc());
    AVFilterContext* format = nullptr;
    // The order matters: the filters must exist before they are linked, and linked before the
    // graph is configured. The first step that fails skips the rest. Configuring also adds the
    // resampling that aformat's constraints call for.
    const bool built = m_graph
        && avfilter_graph_create_filter(&m_converterInput, avfilter_get_by_name("abuffer"), "in",
               input.toUtf8().constData(), nullptr, m_graph.get())
            >= 0
        && avfilter_graph_create_filter(
               &format, avfilter_get_by_name("aformat"), "format", output.toUtf8().constData(), nullptr, m_graph.get())
            >= 0
        && avfilter_graph_create_filter(
               &m_converterOutput, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, m_graph.get())
            >= 0
        && avfilter_link(m_converterInput, 0, format, 0) == 0 && avfilter_link(format, 0, m_converterOutput, 0) == 0
        && avfilter_graph_config(m_graph.get(), nullptr) >= 0;
    if (!built) {
        *error = QStringLiteral("the sound cannot be converted from %1 to %2").arg(input, output);
        return false;
    }
    // Encoders such as AAC take a fixed number of samples per frame, so the sink regroups the
    // trimmed pieces to that size, and only the last may be shorter. PCM encoders report 0 and
    // take pieces of any length.
    if (m_encoder->frame_size > 0)
        av_buffersink_set_frame_size(m_converterOutput, unsigned(m_encoder->frame_size));
    return true;
}

bool ClipSoundCut::take(const AVPacket* packet)
{
    if (m_complete)
        return true;
    return m_decoder->decode(packet, [this](AVFrame* sound) { return trim(sound); });
}

bool ClipSoundCut::trim(const AVFrame* sound)
{
    // One packet can decode to several frames, so some may still arrive after the one that reached
    // the end.
    if (m_complete)
        return true;
    int64_t start = m_nextSample;
    if (sound->best_effort_timestamp != AV_NOPTS_VALUE)
        start = av_rescale_q(sound->best_effort_timestamp, m_sourceTimeBase, AVRational { 1, m_sourceRate });
    // Neither this sound nor one before it told a time, so it is taken to start at the cut.
    if (start == AV_NOPTS_VALUE)
        start = m_beginSample;
    m_nextSample = start + sound->nb_samples;
    // With the begin at sample 48000, 1024 samples starting at 47500 are kept from 48000 to 48524:
    // 524 samples, copied from offset 500, at time 0 of the clip.
    const int64_t keptFrom = std::max(start, m_beginSample);
    const int64_t keptTo = std::min(m_nextSample, m_endSample);
    if (m_nextSample >= m_endSample)
        m_complete = true;
    // Nothing of this sound lies inside the cut. If it lies past the end, the clip's sound is over
    // and what the converter and encoder hold must still be written.
    if (keptTo <= keptFrom)
        return !m_complete || finish();

    QString error;
    if (!m_graph && !openConverter(&error)) {
        Log("Screencast", 2, "clip: %s", qUtf8Printable(error));
        return false;
    }
    AVFramePtr kept(av_frame_alloc());
    if (!kept)
        return false;
    kept->format = sound->format;
    kept->sample_rate = sound->sample_rate;
    kept->nb_samples = int(keptTo - keptFrom);
    // The layout has to be named the same way as in openConverter, since the graph was told to
    // expect that one.
    namedLayout(sound->ch_layout, &kept->ch_layout);
    if (av_frame_get_buffer(kept.get(), 0) < 0)
        return false;
    av_samples_copy(kept->extended_data, sound->extended_data, 0, int(keptFrom - start), kept->nb_samples,
        sound->ch_layout.nb_channels, AVSampleFormat(sound->format));
    kept->pts = keptFrom - m_beginSample;
    if (av_buffersrc_add_frame(m_converterInput, kept.get()) < 0 || !drainConverter())
        return false;
    return !m_complete || finish();
}

// Empties the stages in the order the sound passes them: decoder, converter, encoder. Sound that
// comes out of the decoder here still goes through trim, which may reach the end and call finish
// again from inside. That inner call releases the graph and the encoder, so the outer one finds
// neither and returns true instead of ending the stream twice.
bool ClipSoundCut::finish()
{
    if (!m_complete && !m_decoder->decode(nullptr, [this](AVFrame* sound) { return trim(sound); }))
        return false;
    m_complete = true;
    if (m_graph) {
        if (av_buffersrc_add_frame(m_converterInput, nullptr) < 0 || !drainConverter())
            return false;
        // m_converterInput and m_converterOutput belong to the graph and go with it. m_complete,
        // set above, keeps trim from using them again.
        m_graph.reset();
    }
    if (!m_encoder)
        return true;
    const bool written = send(nullptr);
    m_encoder.reset();
    return written;
}

bool ClipSoundCut::drainConverter()
{
    AVFramePtr converted(av_frame_alloc());
    // A negative result ends the loop: the sink has no full frame yet, or its stream has ended.
    while (converted && av_buffersink_get_frame(m_converterOutput, converted.get()) >= 0) {
        const bool sent = send(converted.get());
        av_frame_unref(converted.get());
        if (!sent)
            return false;
    }
    return converted != nullptr;
}

bool ClipSoundCut::send(const AVFrame* sound)
{
    const EncodeResult result = EncodeAndDrain(m_encoder.get(), sound, [this](AVPacketPtr packet) {
        if (!m_writer)
            return true;
        // The packets' times are in the encoder's time base, which the writer needs to convert
        // them to the stream's.
        m_writer->write(packet.get(), m_streamIndex, m_encoder->time_base);
        return !m_writer->failed();
    });
    if (result.error < 0)
        Log("Screencast", 2, "clip: encoding the sound failed: %s", qUtf8Printable(FfmpegErrorText(result.error)));
    return result.succeeded();
}
