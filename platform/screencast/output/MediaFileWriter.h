#pragma once

#include "core/FfmpegPtr.h"
#include "output/KeyFragmentIndex.h"
#include "output/OptionList.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace screencast {

// The file a recording goes into: one muxer, one stream per encoder. Streams
// are added before the header; packets may then come from several threads
// (picture and sound) and are interleaved here. The first failed write is
// reported once and ends all writing: a full disk never turns into a crash or
// into a flood of errors.
//
// A fragmented file is cut several times a second, whatever the muxer holds
// going to the disk, so that a killed process leaves all but its last moments.
// It is also cut before each key picture, and its finished seek index names
// only those fragments: players seek to the entries of that index.
// A writer destroyed before finish() removes its file: nothing was recorded
// into it that anyone could play.
class MediaFileWriter {
public:
    // Null, with error filled, when the file cannot be created.
    static std::unique_ptr<MediaFileWriter> create(
        const QString& path, const char* muxer, const OptionList& options, QString* error);
    ~MediaFileWriter();

    MediaFileWriter(const MediaFileWriter&) = delete;
    MediaFileWriter& operator=(const MediaFileWriter&) = delete;

    // Called once, on the thread whose write failed.
    void setFailureHandler(std::function<void()> handler);
    // A stream shaped like the opened encoder; its index, or -1.
    int addStream(const AVCodecContext* encoder);
    bool writeHeader();
    // Takes the packet's data; its timestamps are in timeBase.
    void write(AVPacket* packet, int streamIndex, AVRational timeBase);
    // What was written goes to the disk now: a stream paused after a few packets.
    void cutFragment();
    // Writes the end of the file. False when the file is not complete.
    bool finish();
    bool failed() const;
    // Bytes written into the file so far.
    qint64 bytesWritten() const;

private:
    MediaFileWriter() = default;
    void failLocked(const char* what, int error);
    int cutFragmentLocked();
    void timeLastGifPictureLocked();
    // Cuts before a key picture of the stream, so that a fragment begins with it.
    int beginKeyFragmentLocked(int streamIndex);
    // Reports a failed write or cut once, calling the failure handler unlocked.
    void afterWriteLocked(std::unique_lock<std::mutex>& lock, const char* what, int result);

    struct OutputClose {
        void operator()(AVFormatContext* context) const;
    };

    mutable std::mutex m_mutex;
    std::unique_ptr<AVFormatContext, OutputClose> m_context;
    OptionList m_options;
    QString m_path;
    std::function<void()> m_onFailure;
    std::chrono::steady_clock::time_point m_lastCut;
    // Of the packet written last, in its stream's time base.
    int64_t m_lastDuration = 0;
    AVRational m_lastTimeBase { 1, 1 };
    int m_packetsSinceCut = 0;
    KeyFragments m_keyFragments;
    qint64 m_indexedSize = -1; // the file's size once its index was rewritten
    bool m_created = false; // the file was opened for writing
    bool m_headerWritten = false;
    bool m_trailerWritten = false;
    bool m_failed = false;
    bool m_finished = false;
};

} // namespace screencast
