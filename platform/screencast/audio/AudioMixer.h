#pragma once

#include "audio/AudioFormat.h"
#include "core/FfmpegPtr.h"

#include <QString>

#include <memory>
#include <vector>

namespace screencast::audio {

// Turns the sources of a recording into the sound an encoder takes: two sources
// are summed by libavfilter's amix (each at its own level, as the user hears
// them), the result is converted to the encoder's sample format and cut into
// frames of the encoder's size. Used by one thread at a time.
class AudioMixer {
public:
    // frameSize 0 lets frames come as they are. Null, with error filled, on failure.
    static std::unique_ptr<AudioMixer> create(int inputs, AVSampleFormat format, int frameSize, QString* error);

    // The sound of one input for a stretch of the timeline starting at firstFrame;
    // every input gets the same stretches.
    bool push(int input, const std::vector<Sample>& samples, int64_t firstFrame);
    // No more sound on any input: the rest comes out of pull().
    bool end();
    // The next frame for the encoder, its pts in frames of the timeline; null when none is ready.
    AVFramePtr pull();

private:
    AudioMixer() = default;

    AVFilterGraphPtr m_graph;
    std::vector<AVFilterContext*> m_sources; // owned by the graph
    AVFilterContext* m_sink = nullptr;
};

} // namespace screencast::audio
