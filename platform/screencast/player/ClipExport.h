#pragma once

#include "engine/EngineTypes.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace screencast::player {

// Containers a trimmed clip can be written into.
enum class ClipContainer {
    Mp4 = OutputVideo_MP4,
    Mov = OutputVideo_MOV,
    M4v = OutputVideo_M4V,
    Gif = OutputVideo_GIF,
};

// Writes the range [beginS, endS) of a recording into a new file on a thread of
// its own, frame-accurate at both ends. The end is reported once through the
// completion function, on that thread, unless the job was cancelled first. A
// failed or cancelled export leaves no file at the target.
class ClipExportJob {
public:
    using Completion = std::function<void(bool succeeded)>;

    ClipExportJob(
        QString source, QString target, double beginS, double endS, ClipContainer container, Completion completion);
    // Cancels and waits for the thread.
    ~ClipExportJob();
    ClipExportJob(const ClipExportJob&) = delete;
    ClipExportJob& operator=(const ClipExportJob&) = delete;

    void start();
    // 0.0 to 1.0.
    double progress() const;
    // Bytes written into the target so far.
    qint64 fileSize() const;
    // Stops the export and waits for its thread; no completion follows.
    void cancel();

private:
    void run();
    // True when the clip was written.
    bool exportClip();

    const QString m_source;
    const QString m_target;
    const double m_beginS;
    const double m_endS;
    const ClipContainer m_container;
    const Completion m_completion;
    std::atomic<double> m_progress { 0.0 };
    std::atomic<qint64> m_fileSize { 0 };
    std::atomic<bool> m_cancelled { false };
    std::thread m_thread;
};

} // namespace screencast::player
