/*
 * Runs one clip export on a thread of its own and lets other threads watch or stop it through
 * three atomics. The worker checks the range, opens the source and hands a request to the GIF or
 * the movie cut, which runs to its end on that same thread. The request points at the job's
 * atomics, so progress, size and cancellation pass between the cut and the job's owner without a
 * lock.
 */
#include "player/ClipExport.h"

#include "Log.h"
#include "output/CodecTable.h"
#include "player/ClipCutRequest.h"
#include "player/ClipGifCut.h"
#include "player/ClipMovieCut.h"
#include "player/ClipSource.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using screencast::player::ClipExportJob;

ClipExportJob::ClipExportJob(
    QString source, QString target, double beginS, double endS, ClipContainer container, Completion completion)
    : m_source(std::move(source))
    , m_target(std::move(target))
    , m_beginS(beginS)
    , m_endS(endS)
    , m_container(container)
    , m_completion(std::move(completion))
{
}

ClipExportJob::~ClipExportJob()
{
    cancel();
    // Destroyed by its own completion: the thread ends as soon as that returns.
    if (m_thread.joinable())
        m_thread.detach();
}

void ClipExportJob::start()
{
    // A job runs once: the thread stays joinable after its work ends, and a cancelled job stays
    // cancelled.
    if (m_thread.joinable() || m_cancelled)
        return;
    m_thread = std::thread([this] { run(); });
}

double ClipExportJob::progress() const
{
    return m_progress.load();
}

qint64 ClipExportJob::fileSize() const
{
    return m_fileSize.load();
}

void ClipExportJob::cancel()
{
    // Set before the wait, since the worker ends early by seeing this flag.
    m_cancelled = true;
    // The completion may cancel its own job; its thread cannot wait for itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void ClipExportJob::run()
{
    const bool succeeded = exportClip();
    if (m_cancelled) {
        // Finished just as it was cancelled: nobody waits for the file.
        if (succeeded)
            QFile::remove(m_target);
        Log("Screencast", 1, "clip: the export to %s was cancelled", qUtf8Printable(m_target));
        return;
    }
    if (succeeded) {
        // Both values are final before the completion is called, so it can read them from the job.
        m_fileSize = QFileInfo(m_target).size();
        m_progress = 1.0;
    }
    // The completion may destroy this job: nothing of it is used after the call.
    const Completion completion = m_completion;
    if (completion)
        completion(succeeded);
}

bool ClipExportJob::exportClip()
{
    const char* muxer = screencast::ContainerMuxer(int(m_container));
    // NaN fails every comparison, so the range tests alone would let it through. An empty range
    // such as 2.0 to 2.0 is refused too.
    if (!muxer || !std::isfinite(m_beginS) || !std::isfinite(m_endS) || m_beginS < 0.0 || m_endS <= m_beginS) {
        Log("Screencast", 2, "clip: no clip of %.3f-%.3f s into container %d", m_beginS, m_endS, int(m_container));
        return false;
    }
    QString error;
    std::unique_ptr<ClipSource> source = ClipSource::open(m_source, m_cancelled, &error);
    if (!source) {
        if (!m_cancelled)
            Log("Screencast", 2, "clip: %s", qUtf8Printable(error));
        return false;
    }
    ClipCutRequest request;
    request.target = m_target;
    request.beginS = m_beginS;
    request.endS = m_endS;
    request.muxer = muxer;
    request.cancelled = &m_cancelled;
    request.progress = &m_progress;
    request.fileSize = &m_fileSize;
    if (m_container == ClipContainer::Gif)
        return ClipGifCut(*source, request).run();
    return ClipMovieCut(*source, request).run();
}
