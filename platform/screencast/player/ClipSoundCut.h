#pragma once

#include "core/FfmpegPtr.h"
#include "player/ClipDecoder.h"

#include <QString>

#include <memory>

namespace screencast {
class MediaFileWriter;
}

namespace screencast::player {

// The sound of a clip: the source's sound from the sample at the begin to the
// one at the end, decoded and encoded again (it costs little beside the
// pictures) so that it starts and stops at the sample that matches them. PCM
// stays the PCM it was where the container takes it, which loses nothing;
// everything else becomes AAC.
class ClipSoundCut {
public:
    // beginTs and endTs in the source stream's time base. Null, with error
    // filled, when the sound cannot be decoded or encoded for the container.
    static std::unique_ptr<ClipSoundCut> open(
        const AVStream* source, const AVOutputFormat* container, int64_t beginTs, int64_t endTs, QString* error);
    ~ClipSoundCut();

    const AVCodecContext* encoder() const { return m_encoder.get(); }
    void setOutput(MediaFileWriter* writer, int streamIndex);

    // A packet of the source's sound. False when the sound cannot be written.
    bool take(const AVPacket* packet);
    // The source's sound ended, or the clip's: what is held back is written.
    bool finish();
    // The sound has reached the end of the clip.
    bool complete() const { return m_complete; }

private:
    ClipSoundCut() = default;
    bool openEncoder(const AVStream* source, const AVOutputFormat* container, QString* error);
    bool openConverter(QString* error);
    bool trim(const AVFrame* sound);
    bool drainConverter();
    // Sends sound (null ends the stream) and writes the packets the encoder has ready.
    bool send(const AVFrame* sound);

    std::unique_ptr<ClipDecoder> m_decoder;
    AVCodecContextPtr m_encoder;
    AVFilterGraphPtr m_graph; // to the encoder's format and frame size
    AVFilterContext* m_converterInput = nullptr;
    AVFilterContext* m_converterOutput = nullptr;
    AVRational m_sourceTimeBase { 0, 1 };
    int m_sourceRate = 0;
    int64_t m_beginSample = 0; // of the source's sound
    int64_t m_endSample = 0;
    int64_t m_nextSample = AV_NOPTS_VALUE; // where the next decoded sound starts, when it tells no time
    MediaFileWriter* m_writer = nullptr;
    int m_streamIndex = -1;
    bool m_complete = false;
};

} // namespace screencast::player
