/*
 * Builds and runs a libavfilter graph that turns 16-bit stereo input into frames for an encoder.
 * Each input has its own buffer source; several sources meet in amix, while a single one goes
 * straight to the format converter, and both ways end in one sink. Sound enters through push(),
 * and pull() is called until it gives null. After end() no more sound may be pushed, and pulling
 * goes on to collect what the graph still holds.
 */
#include "audio/AudioMixer.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <cstring>

using screencast::audio::AudioMixer;

namespace {

// The graph owns the new filter, so the pointer returned is only borrowed; null means that the
// filter is missing or refused its arguments.
AVFilterContext* addFilter(AVFilterGraph* graph, const char* filter, const char* name, const QString& arguments)
{
    AVFilterContext* context = nullptr;
    const QByteArray text = arguments.toUtf8();
    if (avfilter_graph_create_filter(&context, avfilter_get_by_name(filter), name,
            arguments.isEmpty() ? nullptr : text.constData(), nullptr, graph)
        < 0)
        return nullptr;
    return context;
}

} // namespace

std::unique_ptr<AudioMixer> AudioMixer::create(int inputs, AVSampleFormat format, int frameSize, QString* error)
{
    std::unique_ptr<AudioMixer> mixer(new AudioMixer);
    mixer->m_graph.reset(avfilter_graph_alloc());
    AVFilterGraph* graph = mixer->m_graph.get();
    // A time base of one tick per sample frame lets push() use timeline frames as timestamps
    // without scaling.
    const QString sourceArguments
        = QStringLiteral("time_base=1/%1:sample_rate=%1:sample_fmt=s16:channel_layout=stereo").arg(SampleRate);
    for (int input = 0; input < inputs; ++input) {
        AVFilterContext* source
            = addFilter(graph, "abuffer", QStringLiteral("in%1").arg(input).toUtf8().constData(), sourceArguments);
        if (!source) {
            *error = QStringLiteral("no sound input for the mixer");
            return nullptr;
        }
        mixer->m_sources.push_back(source);
    }
    // No normalising: a voice over system sound keeps the level the user set for each.
    AVFilterContext* mix = inputs > 1
        ? addFilter(graph, "amix", "mix",
            QStringLiteral("inputs=%1:duration=longest:dropout_transition=0:normalize=0").arg(inputs))
        : nullptr;
    // Placed after the mix, so that summing comes first and only the result is turned into the
    // encoder's sample format.
    AVFilterContext* convert = addFilter(graph, "aformat", "convert",
        QStringLiteral("sample_fmts=%1:sample_rates=%2:channel_layouts=stereo")
            .arg(QString::fromLatin1(av_get_sample_fmt_name(format)))
            .arg(SampleRate));
    mixer->m_sink = addFilter(graph, "abuffersink", "out", QString());
    // A missing mix filter is an error only with two or more inputs; with one, null is the
    // expected value.
    if ((inputs > 1 && !mix) || !convert || !mixer->m_sink) {
        *error = QStringLiteral("this FFmpeg cannot mix sound");
        return nullptr;
    }
    bool linked = true;
    // With a mix, source 1 goes to pad 1 of amix; without one, the only source goes to pad 0 of
    // the converter. After a failed link the remaining ones are skipped.
    for (int input = 0; input < inputs; ++input)
        linked = linked && avfilter_link(mixer->m_sources[size_t(input)], 0, mix ? mix : convert, mix ? input : 0) == 0;
    linked = linked && (!mix || avfilter_link(mix, 0, convert, 0) == 0)
        && avfilter_link(convert, 0, mixer->m_sink, 0) == 0;
    if (!linked || avfilter_graph_config(graph, nullptr) < 0) {
        *error = QStringLiteral("the sound mixer cannot be set up");
        return nullptr;
    }
    // The size is set on the sink's input link, so this has to come after the linking above.
    if (frameSize > 0)
        av_buffersink_set_frame_size(mixer->m_sink, unsigned(frameSize));
    return mixer;
}

bool AudioMixer::push(int input, const std::vector<Sample>& samples, int64_t firstFrame)
{
    // Samples of both channels are interleaved, so 1920 samples are 960 frames, or 20 ms. An empty
    // stretch counts as success and sends nothing.
    const int frames = int(samples.size() / Channels);
    if (frames == 0)
        return true;
    AVFramePtr frame(av_frame_alloc());
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = SampleRate;
    av_channel_layout_default(&frame->ch_layout, Channels);
    frame->nb_samples = frames;
    // Counted in the source's time base: frame 48000 lies one second into the timeline.
    frame->pts = firstFrame;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    // One copy is enough because the format is packed: both channels share the first data plane.
    std::memcpy(frame->data[0], samples.data(), samples.size() * sizeof(Sample));
    // On success the graph takes over the frame's buffer, and the smart pointer then frees only
    // the emptied frame.
    return av_buffersrc_add_frame(m_sources[size_t(input)], frame.get()) == 0;
}

bool AudioMixer::end()
{
    bool ended = true;
    // A null frame marks the end of a source. The call stands before "&& ended" so that the
    // remaining sources are still closed after one fails.
    for (AVFilterContext* source : m_sources)
        ended = av_buffersrc_add_frame(source, nullptr) == 0 && ended;
    return ended;
}

screencast::AVFramePtr AudioMixer::pull()
{
    AVFramePtr frame(av_frame_alloc());
    // Waiting for more input, the end of the stream and a real error all come out as null here.
    if (av_buffersink_get_frame(m_sink, frame.get()) < 0)
        return nullptr;
    return frame;
}
