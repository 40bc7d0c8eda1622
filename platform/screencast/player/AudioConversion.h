#pragma once

#include "engine/ScreenCast.h"
#include "player/AudioTargetFormats.h"
#include "player/AudioTrackReader.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace screencast::player {

// Turns the engine's last audio-only recording (its kept range, when one was
// chosen in the audio player) into a file of one of the OutputAudioFileType
// formats at an RP_CodecQuality, on a thread of its own. The end is reported
// once through the callback, on that thread (0 = success, SRError_WriteFile
// when the file cannot be written, SRError_Unknown for anything else), unless
// the conversion was released first. A failed or released conversion leaves no
// file at the target.
//
// Its thread reads the tracks side by side, mixes them (AudioMixer) into frames
// of the encoder's size and format, and encodes them into the file.
class AudioConverter : public CAudioConvertObject {
public:
    // Null, logged, when the arguments cannot make a conversion (unknown type or
    // quality, no path, no recording, an empty kept range, a recorder writing it).
    static AudioConverter* create(CAudioConvertCallback* callback, const QString& path, int fileType, int quality);

    // Stops the conversion, waits for its thread and deletes this object.
    void release() override;
    // Percent done, 0 to 100: the preview shows it as it comes.
    double progress() override;

private:
    AudioConverter(CAudioConvertCallback* callback, QString path, const AudioTargetFormat& format, int quality,
        QStringList tracks, AudioFrameRange range);
    ~AudioConverter() override;
    void run();
    // SRError_None once the file is complete; what is returned after a release does not matter.
    SRErrorCode convert();

    CAudioConvertCallback* const m_callback;
    const QString m_path;
    const AudioTargetFormat& m_format;
    const int m_quality;
    const QStringList m_tracks;
    const AudioFrameRange m_range;
    std::atomic<double> m_progressPercent { 0.0 };
    std::atomic<bool> m_released { false };
    // Last: it runs on everything above.
    std::thread m_thread;
};

} // namespace screencast::player
