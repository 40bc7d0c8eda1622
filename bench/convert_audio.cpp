// The engine's side of bench/convert: makes an audio recording in the engine's
// own files, or converts the one there to MP3.
//
//   bench_convert_audio --make <seconds>
//       writes a two-track recording (system sound and microphone, tones under
//       noise) and prints "system=<path>" and "microphone=<path>"
//   bench_convert_audio --convert <file.mp3>
//       converts the whole recording at RP_Quality_Middle (192 kbit/s MP3);
//       the exit status is the conversion's code

#include "audio/AudioRecordFiles.h"
#include "audio/WavFile.h"
#include "engine/ScreenCast.h"

#include <QCoreApplication>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <vector>

namespace {

using screencast::audio::Sample;
namespace AudioRecordFiles = screencast::audio::AudioRecordFiles;

// Written a second at a time: the whole recording never sits in memory.
constexpr int FramesPerWrite = screencast::audio::SampleRate;

// A tone under noise, as a voice or music over a hiss: something for the
// encoder to spend its bits on, unlike a pure tone or silence.
struct TrackSound {
    double toneHz;
    double toneLevel;
    double noiseLevel;
};

bool writeTrack(const QString& path, int seconds, TrackSound sound, unsigned seed)
{
    const std::unique_ptr<screencast::audio::WavWriter> writer = screencast::audio::WavWriter::create(path);
    if (!writer)
        return false;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    constexpr double fullScale = 32767.0;
    std::vector<Sample> samples(size_t(FramesPerWrite) * screencast::audio::Channels);
    int64_t frame = 0;
    for (int second = 0; second < seconds; ++second) {
        for (size_t at = 0; at < samples.size(); at += screencast::audio::Channels, ++frame) {
            const double toneNow
                = sound.toneLevel * std::sin(2.0 * M_PI * sound.toneHz * double(frame) / screencast::audio::SampleRate);
            for (int channel = 0; channel < screencast::audio::Channels; ++channel)
                samples[at + size_t(channel)]
                    = Sample(std::lround(fullScale * (toneNow + sound.noiseLevel * noise(random))));
        }
        if (!writer->write(samples.data(), FramesPerWrite))
            return false;
    }
    return writer->finish();
}

int makeRecording(int seconds)
{
    constexpr TrackSound music { 440.0, 0.3, 0.05 };
    constexpr TrackSound voice { 180.0, 0.2, 0.02 };
    if (!writeTrack(AudioRecordFiles::SystemSoundPath(), seconds, music, 1)
        || !writeTrack(AudioRecordFiles::MicrophonePath(), seconds, voice, 2)) {
        std::fprintf(stderr, "cannot write the recording\n");
        return 1;
    }
    std::printf("system=%s\nmicrophone=%s\n", qUtf8Printable(AudioRecordFiles::SystemSoundPath()),
        qUtf8Printable(AudioRecordFiles::MicrophonePath()));
    return 0;
}

class Completion : public CAudioConvertCallback {
public:
    void OnComplete(int code) override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_code = code;
            m_done = true;
        }
        m_changed.notify_all();
    }
    int wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        return m_code;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    int m_code = 0;
};

int convert(const QString& path)
{
    if (scInitialize(nullptr) != 0)
        return 1;
    Completion completion;
    CBasePtr<CAudioConvertObject> converter = scAudioConvert(&completion, path, OutputAudio_MP3, RP_Quality_Middle);
    const int code = converter ? completion.wait() : 1;
    converter = nullptr;
    scUninitialize();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--make"))
        return makeRecording(arguments[2].toInt());
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--convert"))
        return convert(arguments[2]);
    std::fprintf(stderr, "usage: %s --make <seconds> | --convert <file.mp3>\n", argv[0]);
    return 2;
}
