#pragma once

#include "core/FfmpegPtr.h"

#include <QString>

#include <memory>
#include <vector>

namespace screencast::player {

// A filter graph for pictures, written as FFmpeg's filter text with labelled
// inputs ("[in0][in1]paletteuse[out]"): frames go into its inputs, pictures
// come out of its one output.
class ClipFilterGraph {
public:
    // The pictures one input takes.
    struct Input {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        AVRational timeBase { 1, 1 };
    };

    // Inputs are labelled in0, in1, ... in the order given, the output out.
    // Null, with error filled, when the text does not build a graph.
    static std::unique_ptr<ClipFilterGraph> create(
        const QString& description, const std::vector<Input>& inputs, QString* error);

    // A picture into an input; null ends that input. False when the graph refuses it.
    bool push(int input, const AVFrame* picture);
    // The next picture out; null when none is ready.
    AVFramePtr pull();

private:
    ClipFilterGraph() = default;

    AVFilterGraphPtr m_graph;
    std::vector<AVFilterContext*> m_inputs;
    AVFilterContext* m_output = nullptr;
};

} // namespace screencast::player
