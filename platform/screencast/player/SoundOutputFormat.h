#pragma once

#include "audio/AudioFormat.h"

#include <QAudioFormat>

namespace screencast::player {

// The engine's one sound format, as the sound output is told it.
inline QAudioFormat SoundOutputFormat()
{
    QAudioFormat format;
    format.setSampleRate(audio::SampleRate);
    format.setChannelCount(audio::Channels);
    format.setSampleSize(8 * int(sizeof(audio::Sample)));
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

} // namespace screencast::player
