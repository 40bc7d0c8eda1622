/*
 * Encodes frames of sound and muxes the packets into one target file. create() opens the file,
 * then the encoder, then starts the stream; encode() follows for each frame, and finish() ends the
 * file. Failures to write give SRError_WriteFile and failures of the encoder SRError_Unknown.
 */
#include "player/AudioFileEncoder.h"

#include "output/EncoderDrain.h"

#include <QFile>

using screencast::player::AudioFileEncoder;

std::unique_ptr<AudioFileEncoder> AudioFileEncoder::create(
    const QString& path, const AudioTargetFormat& format, int quality, AudioConversionFailure* failure)
{
    std::unique_ptr<AudioFileEncoder> target(new AudioFileEncoder);
    target->m_path = path;
    target->m_file = MediaFileWriter::create(path, format.muxer, {}, &failure->what);
    if (!target->m_file) {
        failure->code = SRError_WriteFile;
        return nullptr;
    }
    target->m_encoder = OpenAudioTargetEncoder(format, quality, &failure->what);
    if (!target->m_encoder) {
        failure->code = SRError_Unknown;
        return nullptr;
    }
    target->m_streamIndex = target->m_file->addStream(target->m_encoder.get());
    // The stream has to exist before the header is written; a negative index skips the header.
    if (target->m_streamIndex < 0 || !target->m_file->writeHeader()) {
        *failure = { SRError_WriteFile, QStringLiteral("cannot start %1").arg(path) };
        return nullptr;
    }
    return target;
}

bool AudioFileEncoder::encode(const AVFrame* frame, AudioConversionFailure* failure)
{
    // The callback accepts each packet even when its write failed; failed() tells after the drain,
    // so an encoder error is reported first.
    const EncodeResult result = EncodeAndDrain(m_encoder.get(), frame, [this](AVPacketPtr packet) {
        m_file->write(packet.get(), m_streamIndex, m_encoder->time_base);
        return true;
    });
    if (result.error < 0) {
        *failure = { SRError_Unknown, QStringLiteral("encoding failed: %1").arg(FfmpegErrorText(result.error)) };
        return false;
    }
    if (m_file->failed()) {
        *failure = { SRError_WriteFile, QStringLiteral("cannot write %1").arg(m_path) };
        return false;
    }
    return true;
}

bool AudioFileEncoder::finish(AudioConversionFailure* failure)
{
    // Packets the encoder still holds must reach the file before it is completed.
    if (!encode(nullptr, failure))
        return false;
    if (m_file->finish())
        return true;
    // The writer keeps a file it was asked to finish; a broken one is of no use.
    m_file.reset();
    // The writer is gone before the file is removed, as some platforms refuse to delete an open
    // file. With m_file null, encode() must not be called again.
    QFile::remove(m_path);
    *failure = { SRError_WriteFile, QStringLiteral("cannot complete %1").arg(m_path) };
    return false;
}
