#include "video/PictureConverter.h"

#include "Log.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
}

using screencast::PictureConverter;

namespace {

using screencast::AVFilterGraphPtr;
using screencast::AVFilterInOutPtr;
using screencast::AVFramePtr;
using screencast::FfmpegErrorText;

// A plain pixel-format conversion with swscale, into frames from a pool.
class ScaledConverter final : public PictureConverter {
public:
    bool open(QSize size, AVPixelFormat format)
    {
        // Same size in and out: the filter choice only matters for chroma; bicubic
        // is what the ffmpeg program uses, so files look alike.
        m_scaler.reset(sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGR0, size.width(), size.height(), format,
            SWS_BICUBIC, nullptr, nullptr, nullptr));
        const int bufferSize = av_image_get_buffer_size(format, size.width(), size.height(), bufferAlignment);
        if (!m_scaler || bufferSize <= 0)
            return false;
        m_pool.reset(av_buffer_pool_init(size_t(bufferSize), nullptr));
        m_size = size;
        m_format = format;
        return m_pool != nullptr;
    }

    bool push(const uint8_t* bgrx, int stride, int64_t pts) override
    {
        AVFramePtr frame(av_frame_alloc());
        if (!frame)
            return false;
        frame->buf[0] = av_buffer_pool_get(m_pool.get());
        if (!frame->buf[0])
            return false;
        const int filled = av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, m_format,
            m_size.width(), m_size.height(), bufferAlignment);
        if (filled < 0)
            return fail(filled);
        frame->format = m_format;
        frame->width = m_size.width();
        frame->height = m_size.height();
        frame->pts = pts;
        const uint8_t* source[1] = { bgrx };
        const int sourceStride[1] = { stride };
        // Rows not written would go to the encoder as whatever the pool's buffer held.
        const int rows
            = sws_scale(m_scaler.get(), source, sourceStride, 0, m_size.height(), frame->data, frame->linesize);
        if (rows != m_size.height())
            return fail(rows < 0 ? rows : AVERROR_BUG);
        m_ready = std::move(frame);
        return true;
    }

    void pushEnd() override { }

    AVFramePtr pull() override { return std::move(m_ready); }

private:
    bool fail(int error)
    {
        Log("Screencast", 2, "converting a picture failed: %s", qUtf8Printable(FfmpegErrorText(error)));
        return false;
    }

    // Rows aligned for the widest SIMD the encoders use.
    static constexpr int bufferAlignment = 64;

    screencast::SwsContextPtr m_scaler;
    screencast::AVBufferPoolPtr m_pool;
    QSize m_size;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
    AVFramePtr m_ready;
};

// GIF pictures with a palette of their own each: one palette for a whole
// recording would have to see every frame first and so hold them all in memory.
class PaletteConverter final : public PictureConverter {
public:
    bool open(QSize size, int frameRate, const screencast::EncoderSettings& settings)
    {
        m_graph.reset(avfilter_graph_alloc());
        m_input.reset(av_frame_alloc());
        if (!m_graph || !m_input)
            return false;
        m_input->format = AV_PIX_FMT_BGR0;
        m_input->width = size.width();
        m_input->height = size.height();
        const QString source = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/%4:pixel_aspect=1/1")
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(int(AV_PIX_FMT_BGR0))
                                   .arg(frameRate);
        int result = avfilter_graph_create_filter(
            &m_source, avfilter_get_by_name("buffer"), "in", source.toUtf8().constData(), nullptr, m_graph.get());
        if (result >= 0)
            result = avfilter_graph_create_filter(
                &m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, m_graph.get());
        if (result < 0)
            return fail(result);
        const QString chain = QStringLiteral("split[a][b];[a]palettegen=stats_mode=single:max_colors=%1:"
                                             "reserve_transparent=0[p];[b][p]paletteuse=new=1:dither=%2")
                                  .arg(settings.paletteColours)
                                  .arg(QString::fromLatin1(settings.dither));
        AVFilterInOutPtr sourceEnd(avfilter_inout_alloc());
        AVFilterInOutPtr sinkEnd(avfilter_inout_alloc());
        if (!sourceEnd || !sinkEnd)
            return false;
        sourceEnd->name = av_strdup("in");
        sourceEnd->filter_ctx = m_source;
        sinkEnd->name = av_strdup("out");
        sinkEnd->filter_ctx = m_sink;
        // The parser takes the lists and hands back what it left open.
        AVFilterInOut* openInputs = sinkEnd.release();
        AVFilterInOut* openOutputs = sourceEnd.release();
        result
            = avfilter_graph_parse_ptr(m_graph.get(), chain.toUtf8().constData(), &openInputs, &openOutputs, nullptr);
        sinkEnd.reset(openInputs);
        sourceEnd.reset(openOutputs);
        if (result >= 0)
            result = avfilter_graph_config(m_graph.get(), nullptr);
        return result >= 0 || fail(result);
    }

    bool push(const uint8_t* bgrx, int stride, int64_t pts) override
    {
        // The filter keeps a reference: it reads the picture from our own copy.
        av_frame_unref(m_input.get());
        m_input->format = AV_PIX_FMT_BGR0;
        m_input->width = m_width;
        m_input->height = m_height;
        if (av_frame_get_buffer(m_input.get(), 0) < 0)
            return false;
        av_image_copy_plane(m_input->data[0], m_input->linesize[0], bgrx, stride, m_width * 4, m_height);
        m_input->pts = pts;
        const int result = av_buffersrc_add_frame(m_source, m_input.get());
        return result >= 0 || fail(result);
    }

    void pushEnd() override
    {
        // A filter that cannot be flushed gives back what it holds no more; what it gave stays.
        if (const int result = av_buffersrc_add_frame(m_source, nullptr); result < 0)
            fail(result);
    }

    AVFramePtr pull() override
    {
        AVFramePtr output(av_frame_alloc());
        if (!output || av_buffersink_get_frame(m_sink, output.get()) < 0)
            return nullptr;
        return output;
    }

    void setSize(QSize size)
    {
        m_width = size.width();
        m_height = size.height();
    }

private:
    bool fail(int error)
    {
        Log("Screencast", 2, "GIF palette filter: %s", qUtf8Printable(FfmpegErrorText(error)));
        return false;
    }

    AVFilterGraphPtr m_graph;
    AVFilterContext* m_source = nullptr; // owned by the graph
    AVFilterContext* m_sink = nullptr; // owned by the graph
    AVFramePtr m_input;
    int m_width = 0;
    int m_height = 0;
};

} // namespace

std::unique_ptr<PictureConverter> PictureConverter::create(const EncoderSettings& settings, QSize size, int frameRate)
{
    if (settings.pixelFormat == AV_PIX_FMT_PAL8) {
        auto converter = std::make_unique<PaletteConverter>();
        converter->setSize(size);
        if (!converter->open(size, frameRate, settings))
            return nullptr;
        return converter;
    }
    auto converter = std::make_unique<ScaledConverter>();
    if (!converter->open(size, settings.pixelFormat))
        return nullptr;
    return converter;
}
