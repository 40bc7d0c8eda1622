#pragma once

#include "audio/AudioFormat.h"

#include <QFile>
#include <QString>

#include <memory>

namespace screencast::audio {

// A WAV file of the engine's sample format, written as sound comes. The header
// is brought up to date after every write, so the file stays readable whatever
// happens to the process. Past 4 GiB the header's sizes stay at their maximum
// and the length is the file's own.
class WavWriter {
public:
    // Null when the file cannot be made.
    static std::unique_ptr<WavWriter> create(const QString& path);

    // False when the disk refused the sound.
    bool write(const Sample* samples, int64_t frames);
    // The whole file so far, header included.
    qint64 fileSize() const { return m_fileSize; }
    // Completes the header and closes the file; false when that failed.
    bool finish();

private:
    explicit WavWriter(const QString& path);
    bool writeHeader();

    QFile m_file;
    qint64 m_fileSize = 0;
};

namespace WavFile {

// Every one of the engine's files starts with a plain header of this size; the sound follows.
constexpr qint64 HeaderBytes = 44;

// Sound held in one of the engine's WAV files, from its length; 0 when it is not one.
double DurationSeconds(const QString& path);
// Sets the header's sizes from the file's length, as after a crash; false when it is not one of the engine's files.
bool RepairHeader(const QString& path);

} // namespace WavFile

} // namespace screencast::audio
