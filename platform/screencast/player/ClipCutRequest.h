#pragma once

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <atomic>

namespace screencast::player {

// What a cut is asked for, and where it tells how far it got. The job that
// runs it owns the flags; a cut reads cancelled between packets and stops.
struct ClipCutRequest {
    QString target;
    double beginS = 0.0;
    double endS = 0.0;
    const char* muxer = nullptr; // FFmpeg muxer name
    const std::atomic<bool>* cancelled = nullptr;
    std::atomic<double>* progress = nullptr;
    std::atomic<qint64>* fileSize = nullptr;

    bool isCancelled() const { return cancelled->load(); }

    // fraction of the work done, 0 to 1; it never goes back.
    void reportProgress(double fraction) const
    {
        const double bounded = std::clamp(fraction, 0.0, 1.0);
        if (bounded > progress->load())
            progress->store(bounded);
        *fileSize = QFileInfo(target).size();
    }
};

} // namespace screencast::player
