/*
 * Pairs FFmpeg object types with deleters so that unique_ptr frees them on every path out of a
 * scope, and turns FFmpeg error codes into text. The deleters hold no state.
 */
#pragma once

// Owners for FFmpeg objects: each releases its object the way FFmpeg asks.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <memory>

namespace screencast {

struct AVFrameFree {
    // FFmpeg's free function takes the pointer's address so as to null it; here that nulls only
    // the parameter. unique_ptr never calls a deleter with null.
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct AVPacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct AVCodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct AVInputClose {
    // Closes the input and frees the context, so this owner suits contexts from
    // avformat_open_input, not output ones.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct SwsContextFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrContextFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct AVFilterGraphFree {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct AVBufferPoolFree {
    // Buffers still in use stay valid: the pool itself goes when the last of them is returned.
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
};
struct AVDictionaryFree {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};
struct AVFilterInOutFree {
    // Frees the whole linked list, not just its head.
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};

using AVFramePtr = std::unique_ptr<AVFrame, AVFrameFree>;
using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketFree>;
using AVCodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextFree>;
using AVInputPtr = std::unique_ptr<AVFormatContext, AVInputClose>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextFree>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextFree>;
using AVFilterGraphPtr = std::unique_ptr<AVFilterGraph, AVFilterGraphFree>;
using AVBufferPoolPtr = std::unique_ptr<AVBufferPool, AVBufferPoolFree>;
using AVFilterInOutPtr = std::unique_ptr<AVFilterInOut, AVFilterInOutFree>;

// FFmpeg's text for an error code, for the log.
inline QString FfmpegErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // For an unknown code av_strerror still writes a generic text.
    av_strerror(error, text, sizeof(text));
    return QString::fromUtf8(text);
}

} // namespace screencast
