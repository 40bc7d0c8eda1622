/*
 * Writes, measures and repairs PCM WAV files that begin with a fixed header. A new WavWriter
 * starts with the header of an empty file; each write() appends sound and then rewrites the header
 * for the new length, and finish() does so once more before closing. m_fileSize counts the header
 * and the sound accepted so far, and is also the position where the next sound goes. The two
 * functions that take a path go by the file's real length, not by the sizes in its header.
 */
#include "audio/WavFile.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

using screencast::audio::WavWriter;

namespace {

using screencast::audio::WavFile::HeaderBytes;
constexpr quint32 FormatChunkBytes = 16;
constexpr quint16 PcmFormat = 1;

// Clamping keeps a long file's size from wrapping round in its 32-bit field: 5,000,000,000 is
// stored as 4,294,967,295, and a negative size as 0.
quint32 saturated(qint64 value)
{
    return quint32(std::clamp<qint64>(value, 0, 0xffffffffLL));
}

// The canonical header of the engine's format for a file of fileSize bytes.
std::array<char, HeaderBytes> header(qint64 fileSize)
{
    std::array<char, HeaderBytes> bytes {};
    char* out = bytes.data();
    const auto text = [&out](const char* fourCC) { std::memcpy(out, fourCC, 4), out += 4; };
    const auto u32 = [&out](quint32 value) { qToLittleEndian(value, out), out += 4; };
    const auto u16 = [&out](quint16 value) { qToLittleEndian(value, out), out += 2; };
    text("RIFF");
    // A RIFF size leaves out the tag and the size field itself, 8 bytes: a file of 1044 bytes has
    // 1036 here and 1000 as its data size.
    u32(saturated(fileSize - 8));
    text("WAVE");
    text("fmt ");
    u32(FormatChunkBytes);
    u16(PcmFormat);
    u16(quint16(screencast::audio::Channels));
    u32(quint32(screencast::audio::SampleRate));
    u32(quint32(screencast::audio::SampleRate * screencast::audio::BytesPerFrame));
    u16(quint16(screencast::audio::BytesPerFrame));
    u16(quint16(8 * sizeof(screencast::audio::Sample)));
    text("data");
    u32(saturated(fileSize - HeaderBytes));
    return bytes;
}

// Whether the file starts with the engine's header (sizes aside).
bool isEngineWav(QFile& file)
{
    std::array<char, HeaderBytes> found {};
    if (file.read(found.data(), HeaderBytes) != HeaderBytes)
        return false;
    const std::array<char, HeaderBytes> expected = header(HeaderBytes);
    const auto same = [&](int from, int to) {
        return std::equal(found.begin() + from, found.begin() + to, expected.begin() + from);
    };
    // Bytes 4 to 7 and 40 to 43 hold the two sizes, which differ from file to file; the rest has
    // to match exactly.
    return same(0, 4) && same(8, 40);
}

} // namespace

WavWriter::WavWriter(const QString& path)
    : m_file(path)
{
}

std::unique_ptr<WavWriter> WavWriter::create(const QString& path)
{
    std::unique_ptr<WavWriter> writer(new WavWriter(path));
    if (!writer->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    writer->m_fileSize = HeaderBytes;
    if (!writer->writeHeader())
        return nullptr;
    return writer;
}

bool WavWriter::writeHeader()
{
    const std::array<char, HeaderBytes> bytes = header(m_fileSize);
    // The second seek returns to the end of the sound, or the next write() would land just behind
    // the header. The flush hands both sound and header to the system, so they outlive the
    // process.
    return m_file.seek(0) && m_file.write(bytes.data(), HeaderBytes) == HeaderBytes && m_file.seek(m_fileSize)
        && m_file.flush();
}

bool WavWriter::write(const Sample* samples, int64_t frames)
{
    const qint64 bytes = frames * BytesPerFrame;
    if (m_file.write(reinterpret_cast<const char*>(samples), bytes) != bytes)
        return false;
    // Counted after the whole block was accepted, so the header does not include sound that was
    // refused.
    m_fileSize += bytes;
    return writeHeader();
}

bool WavWriter::finish()
{
    const bool written = writeHeader();
    m_file.close();
    // The file is closed even if the header failed, and the error is read after close() so that a
    // failure in closing counts too.
    return written && m_file.error() == QFileDevice::NoError;
}

double screencast::audio::WavFile::DurationSeconds(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !isEngineWav(file))
        return 0.0;
    // The integer division counts whole frames, so a frame cut short at the end adds nothing.
    return double((file.size() - HeaderBytes) / BytesPerFrame) / SampleRate;
}

bool screencast::audio::WavFile::RepairHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !isEngineWav(file))
        return false;
    // A crash may leave half a frame at the end; it is no sound.
    const qint64 fileSize = HeaderBytes + (file.size() - HeaderBytes) / BytesPerFrame * BytesPerFrame;
    const std::array<char, HeaderBytes> bytes = header(fileSize);
    return file.resize(fileSize) && file.seek(0) && file.write(bytes.data(), HeaderBytes) == HeaderBytes;
}
