#include "video/PictureConverter.h"

#include "Log.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <libyuv/convert_from_argb.h>

#include <algorithm>

using screencast::PictureConverter;

namespace {

using screencast::AVFilterGraphPtr;
using screencast::AVFilterInOutPtr;
using screencast::AVFramePtr;
using screencast::FfmpegErrorText;

// Frames of one format and size from a pool, so that a recording reuses the
// same few buffers instead of asking the system for fresh pages per picture.
class FramePool {
public:
    bool open(QSize size, AVPixelFormat format)
    {
        const int bufferSize = av_image_get_buffer_size(format, size.width(), size.height(), bufferAlignment);
        if (bufferSize <= 0)
            return false;
        m_pool.reset(av_buffer_pool_init(size_t(bufferSize), nullptr));
        m_size = size;
        m_format = format;
        return m_pool != nullptr;
    }

    // Null when no memory is left.
    AVFramePtr get() const
    {
        AVFramePtr frame(av_frame_alloc());
        if (!frame)
            return nullptr;
        frame->buf[0] = av_buffer_pool_get(m_pool.get());
        if (!frame->buf[0])
            return nullptr;
        if (av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, m_format, m_size.width(),
                m_size.height(), bufferAlignment)
            < 0)
            return nullptr;
        frame->format = m_format;
        frame->width = m_size.width();
        frame->height = m_size.height();
        return frame;
    }

    QSize size() const { return m_size; }

private:
    // Rows aligned for the widest SIMD the encoders use.
    static constexpr int bufferAlignment = 64;

    screencast::AVBufferPoolPtr m_pool;
    QSize m_size;
    AVPixelFormat m_format = AV_PIX_FMT_NONE;
};

// A plain pixel-format conversion with swscale, for the formats libyuv lacks
// (10-bit, alpha).
class ScaledConverter final : public PictureConverter {
public:
    bool open(QSize size, AVPixelFormat format)
    {
        // Same size in and out: the filter choice only matters for chroma; bicubic
        // is what the ffmpeg program uses, so files look alike.
        m_scaler.reset(sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGR0, size.width(), size.height(), format,
            SWS_BICUBIC, nullptr, nullptr, nullptr));
        return m_scaler && m_frames.open(size, format);
    }

    bool push(const uint8_t* bgrx, int stride, int64_t pts, QRect) override
    {
        AVFramePtr frame = m_frames.get();
        if (!frame)
            return false;
        frame->pts = pts;
        const uint8_t* source[1] = { bgrx };
        const int sourceStride[1] = { stride };
        const int height = m_frames.size().height();
        // Rows not written would go to the encoder as whatever the pool's buffer held.
        const int rows = sws_scale(m_scaler.get(), source, sourceStride, 0, height, frame->data, frame->linesize);
        if (rows != height) {
            Log("Screencast", 2, "converting a picture failed: %s",
                qUtf8Printable(FfmpegErrorText(rows < 0 ? rows : AVERROR_BUG)));
            return false;
        }
        m_ready = std::move(frame);
        return true;
    }

    void pushEnd() override { }

    AVFramePtr pull() override { return std::move(m_ready); }

private:
    screencast::SwsContextPtr m_scaler;
    FramePool m_frames;
    AVFramePtr m_ready;
};

// BGRx (libyuv's "ARGB": B, G, R, x in memory) to 8-bit planar YUV, BT.601
// limited range like swscale's. It keeps the last picture and converts only
// what changed into it: a typing or scrolling screen costs a fraction of a
// whole conversion. The kept picture is written in place while nobody else
// holds it, else carried into a fresh frame first, so that a picture the
// encoder still reads never changes under it.
class YuvConverter final : public PictureConverter {
public:
    using Conversion = int (*)(const uint8_t*, int, uint8_t*, int, uint8_t*, int, uint8_t*, int, int, int);

    // Null for a format libyuv does not write.
    static Conversion conversionTo(AVPixelFormat format)
    {
        switch (format) {
        case AV_PIX_FMT_YUV420P:
            return libyuv::ARGBToI420;
        case AV_PIX_FMT_YUV422P:
            return libyuv::ARGBToI422;
        case AV_PIX_FMT_YUV444P:
            return libyuv::ARGBToI444;
        default:
            return nullptr;
        }
    }

    bool open(QSize size, AVPixelFormat format)
    {
        m_conversion = conversionTo(format);
        const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
        if (!m_conversion || !descriptor)
            return false;
        m_chromaShiftX = descriptor->log2_chroma_w;
        m_chromaShiftY = descriptor->log2_chroma_h;
        return m_frames.open(size, format);
    }

    bool push(const uint8_t* bgrx, int stride, int64_t pts, QRect changed) override
    {
        const QRect whole(QPoint(0, 0), m_frames.size());
        const QRect converted = m_kept ? alignedToChroma(changed & whole) : whole;
        if (!m_kept || (!converted.isEmpty() && !av_frame_is_writable(m_kept.get()))) {
            AVFramePtr fresh = m_frames.get();
            if (!fresh)
                return fail("no memory for a picture");
            if (m_kept && converted != whole && av_frame_copy(fresh.get(), m_kept.get()) < 0)
                return fail("cannot carry the picture over");
            m_kept = std::move(fresh);
        }
        if (!converted.isEmpty())
            convert(bgrx, stride, converted);
        m_ready.reset(av_frame_clone(m_kept.get()));
        if (!m_ready)
            return fail("no memory for a picture");
        m_ready->pts = pts;
        return true;
    }

    void pushEnd() override { }

    AVFramePtr pull() override { return std::move(m_ready); }

private:
    // Chroma samples cover 2x2 (or 2x1) pixels: the area grows to whole samples.
    QRect alignedToChroma(QRect area) const
    {
        if (area.isEmpty())
            return area;
        const int stepX = 1 << m_chromaShiftX;
        const int stepY = 1 << m_chromaShiftY;
        const int left = area.left() & ~(stepX - 1);
        const int top = area.top() & ~(stepY - 1);
        const int right = std::min((area.right() + stepX) & ~(stepX - 1), m_frames.size().width());
        const int bottom = std::min((area.bottom() + stepY) & ~(stepY - 1), m_frames.size().height());
        return QRect(left, top, right - left, bottom - top);
    }

    void convert(const uint8_t* bgrx, int stride, QRect area)
    {
        AVFrame* into = m_kept.get();
        uint8_t* planes[3];
        planes[0] = into->data[0] + ptrdiff_t(area.top()) * into->linesize[0] + area.left();
        for (int plane = 1; plane < 3; ++plane)
            planes[plane] = into->data[plane] + ptrdiff_t(area.top() >> m_chromaShiftY) * into->linesize[plane]
                + (area.left() >> m_chromaShiftX);
        m_conversion(bgrx + ptrdiff_t(area.top()) * stride + area.left() * 4, stride, planes[0], into->linesize[0],
            planes[1], into->linesize[1], planes[2], into->linesize[2], area.width(), area.height());
    }

    bool fail(const char* why)
    {
        Log("Screencast", 2, "converting a picture failed: %s", why);
        return false;
    }

    Conversion m_conversion = nullptr;
    int m_chromaShiftX = 0;
    int m_chromaShiftY = 0;
    FramePool m_frames;
    AVFramePtr m_kept;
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

    bool push(const uint8_t* bgrx, int stride, int64_t pts, QRect) override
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
    if (YuvConverter::conversionTo(settings.pixelFormat)) {
        auto converter = std::make_unique<YuvConverter>();
        if (!converter->open(size, settings.pixelFormat))
            return nullptr;
        return converter;
    }
    auto converter = std::make_unique<ScaledConverter>();
    if (!converter->open(size, settings.pixelFormat))
        return nullptr;
    return converter;
}
