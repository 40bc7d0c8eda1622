/*
 * Builds an FFmpeg filter graph from a text and moves pictures through it. Creation makes one
 * buffer source per input and one sink, lets the parser join them to the text's labels, then
 * configures the whole. After that the caller pushes pictures into an input and pulls until
 * nothing comes, and a null push ends an input so that filters waiting for the end can deliver.
 */
#include "player/ClipFilterGraph.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

using screencast::player::ClipFilterGraph;

std::unique_ptr<ClipFilterGraph> ClipFilterGraph::create(
    const QString& description, const std::vector<Input>& inputs, QString* error)
{
    std::unique_ptr<ClipFilterGraph> graph(new ClipFilterGraph);
    graph->m_graph.reset(avfilter_graph_alloc());
    if (!graph->m_graph) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    // The buffers' ends, chained as the parser wants them: inputs of the text
    // are the outputs of the buffers, and the other way round.
    AVFilterInOutPtr sourceEnds;
    // Goes backwards because each end is put in front of the chain: with two inputs, in1 is added
    // first and in0 then points to it. Inserting at the front of m_inputs keeps position 0 for
    // in0.
    for (size_t index = inputs.size(); index-- > 0;) {
        const Input& input = inputs[index];
        // Times of pushed pictures count in this time base: with 1/100, a pts of 250 is 2.5 s.
        const QString arguments = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=1/1")
                                      .arg(input.width)
                                      .arg(input.height)
                                      .arg(QString::fromLatin1(av_get_pix_fmt_name(input.format)))
                                      .arg(input.timeBase.num)
                                      .arg(input.timeBase.den);
        AVFilterContext* buffer = nullptr;
        const QByteArray name = QStringLiteral("in%1").arg(index).toUtf8();
        if (avfilter_graph_create_filter(&buffer, avfilter_get_by_name("buffer"), name.constData(),
                arguments.toUtf8().constData(), nullptr, graph->m_graph.get())
            < 0) {
            *error = QStringLiteral("no picture input %1").arg(arguments);
            return nullptr;
        }
        // A borrowed pointer: the graph owns its filters and frees them.
        graph->m_inputs.insert(graph->m_inputs.begin(), buffer);
        AVFilterInOut* end = avfilter_inout_alloc();
        if (!end) {
            *error = QStringLiteral("out of memory");
            return nullptr;
        }
        // Must be a copy from FFmpeg's allocator, because freeing the end frees its name as well.
        end->name = av_strdup(name.constData());
        end->filter_ctx = buffer;
        end->next = sourceEnds.release();
        sourceEnds.reset(end);
    }
    if (avfilter_graph_create_filter(
            &graph->m_output, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph->m_graph.get())
        < 0) {
        *error = QStringLiteral("no picture output");
        return nullptr;
    }
    AVFilterInOutPtr sinkEnd(avfilter_inout_alloc());
    if (!sinkEnd) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    sinkEnd->name = av_strdup("out");
    sinkEnd->filter_ctx = graph->m_output;

    // The parser consumes these lists and leaves in the two pointers whatever stayed unconnected,
    // so ownership is given up before the call and taken back after it, also on failure.
    AVFilterInOut* openInputs = sinkEnd.release();
    AVFilterInOut* openOutputs = sourceEnds.release();
    int result = avfilter_graph_parse_ptr(
        graph->m_graph.get(), description.toUtf8().constData(), &openInputs, &openOutputs, nullptr);
    sinkEnd.reset(openInputs);
    sourceEnds.reset(openOutputs);
    if (result >= 0)
        result = avfilter_graph_config(graph->m_graph.get(), nullptr);
    if (result < 0) {
        *error = QStringLiteral("the filters \"%1\" do not build: %2").arg(description, FfmpegErrorText(result));
        return nullptr;
    }
    return graph;
}

bool ClipFilterGraph::push(int input, const AVFrame* picture)
{
    // The graph takes its own reference: the caller keeps the picture.
    return av_buffersrc_write_frame(m_inputs[size_t(input)], picture) >= 0;
}

screencast::AVFramePtr ClipFilterGraph::pull()
{
    // A graph that needs more input, one that has ended and one that failed all give null here.
    AVFramePtr picture(av_frame_alloc());
    if (!picture || av_buffersink_get_frame(m_output, picture.get()) < 0)
        return nullptr;
    return picture;
}
