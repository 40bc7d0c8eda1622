/*
 * Puts a recording into a PlayerView inside the caller's widget and passes trimming, playing and
 * styling on to that view. The view may be destroyed with its parent widget, so each call checks
 * it first and then fails or does nothing. An export takes the range kept in the view and runs as
 * a separate job, whose progress and size are polled through this object. The object comes from
 * create() and ends with release().
 */
#include "player/VideoPlayer.h"

#include "Log.h"
#include "player/ClipExport.h"
#include "player/GifPlayback.h"
#include "player/MoviePlayback.h"
#include "player/PlayerView.h"

#include <QFileInfo>

namespace {

using screencast::player::Playback;

// Goes by the file name's suffix alone, in either case, so "a.GIF" counts and the contents are not
// looked at.
bool isGif(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0;
}

// A GIF's length is the sum of its pictures' delays; a movie reads its own.
Playback* playbackFor(const QString& path, QWidget* view)
{
    if (isGif(path))
        return new screencast::player::GifPlayback(path, GetGIFFileInfo(path).duration, view);
    return new screencast::player::MoviePlayback(path, view);
}

} // namespace

screencast::player::VideoPlayer* screencast::player::VideoPlayer::create(
    CAVPlayerCallback* callback, const QString& path, QWidget* view)
{
    if (!view) {
        Log("Screencast", 2, "no video player: no view to play %s in", qUtf8Printable(path));
        return nullptr;
    }
    auto* playerView = new PlayerView(view);
    playerView->setPlayback(playbackFor(path, playerView));
    playerView->reportTo(callback);
    Log("Screencast", 1, "video player opened on %s", qUtf8Printable(path));
    return new VideoPlayer(path, playerView);
}

screencast::player::VideoPlayer::VideoPlayer(QString path, PlayerView* view)
    : m_path(std::move(path))
    , m_view(view)
{
}

screencast::player::VideoPlayer::~VideoPlayer()
{
    // The export thread may still call its callback; it must end first.
    m_export.reset();
    // Null if the parent widget has already destroyed the view, and then the delete does nothing.
    delete m_view.data();
}

void screencast::player::VideoPlayer::release()
{
    delete this;
}

int screencast::player::VideoPlayer::beginTrimming()
{
    // The view's true or false becomes the interface's 0 for success and -1 for failure, here and
    // in the two setters below.
    return m_view && m_view->beginTrimming() ? 0 : -1;
}

int screencast::player::VideoPlayer::setTrimBegin(double seconds)
{
    return m_view && m_view->setTrimBegin(seconds) ? 0 : -1;
}

int screencast::player::VideoPlayer::setTrimEnd(double seconds)
{
    return m_view && m_view->setTrimEnd(seconds) ? 0 : -1;
}

void screencast::player::VideoPlayer::pause()
{
    if (m_view)
        m_view->pause();
}

void screencast::player::VideoPlayer::resume()
{
    if (m_view)
        m_view->play();
}

int screencast::player::VideoPlayer::exportToFile(const QString& path, int fileType, CAVPlayerExportCallback* callback)
{
    if (m_export) {
        Log("Screencast", 2, "an export of %s runs already", qUtf8Printable(m_path));
        return -1;
    }
    // The range check relies on the file type values lying between MP4 and GIF, and must come
    // before the cast to ClipContainer below.
    if (fileType < OutputVideo_MP4 || fileType > OutputVideo_GIF || !callback || !m_view || !m_view->isReady()) {
        Log("Screencast", 2, "cannot export %s: %s", qUtf8Printable(m_path),
            !m_view || !m_view->isReady() ? "the recording has not loaded" : "no such file type or no callback");
        return -1;
    }
    // Taken once, so trimming further during the export does not change what is written.
    const KeptRange kept = m_view->keptRange();
    Log("Screencast", 1, "exporting %.3f s to %.3f s of %s into %s", kept.beginS, kept.endS, qUtf8Printable(m_path),
        qUtf8Printable(path));
    // The callback is held as a plain pointer and must stay valid until the job has ended.
    m_export = std::make_unique<ClipExportJob>(m_path, path, kept.beginS, kept.endS, ClipContainer(fileType),
        [callback](bool succeeded) { callback->OnExportCompleted(succeeded); });
    m_export->start();
    return 0;
}

double screencast::player::VideoPlayer::exportProgress()
{
    // The job stays after it completes, so its last figures can be read until cancelExport() or
    // the destructor drops it.
    return m_export ? m_export->progress() : 0.0;
}

qint64 screencast::player::VideoPlayer::exportFileSize()
{
    return m_export ? m_export->fileSize() : 0;
}

void screencast::player::VideoPlayer::cancelExport()
{
    if (!m_export)
        return;
    m_export->cancel();
    m_export.reset();
}

void screencast::player::VideoPlayer::setControlsStyle(contralsStyle style)
{
    if (m_view)
        m_view->setControlsStyle(style);
}
