/*
 * Ties a recorder to the on-screen frame that the user drags. Calls from the program go to the
 * recorder, with pause and resume also recolouring the frame; drags come back through the frame's
 * listener, which moves the recorded area and tells the program. The listener reaches both through
 * the shared Link, and release() cuts that link before anything is torn down.
 */
#include "region/MovableRegionRecording.h"

#include "region/RecordingRegion.h"
#include "video/VideoRecorder.h"

using screencast::MovableRegionRecording;
using screencast::RecordingRegion;

namespace {

// Right and bottom are exclusive: left 100 and width 640 give a right of 740.
CRect toCRect(const QRect& area)
{
    return CRect { double(area.left()), double(area.top()), double(area.left() + area.width()),
        double(area.top() + area.height()) };
}

} // namespace

MovableRegionRecording::MovableRegionRecording(CRecoderCallback* callback, VideoRecorder* recorder)
    : m_link(std::make_shared<Link>(Link { callback, recorder }))
{
    // Weak, so the listener does not keep the link alive after release().
    const std::weak_ptr<Link> link = m_link;
    RecordingRegion::Listener listener;
    listener.moveBegins = [link] {
        // The locked pointer keeps the link alive during the call, even if the program releases
        // the recording inside it.
        if (const std::shared_ptr<Link> live = link.lock(); live && live->callback)
            live->callback->OnRecordingRegionBeginDrag();
    };
    listener.moved = [link](const CRect& rect) {
        if (const std::shared_ptr<Link> live = link.lock())
            live->recorder->moveArea(QPoint(int(rect.left), int(rect.top)));
    };
    listener.moveEnds = [link](const CRect& rect) {
        if (const std::shared_ptr<Link> live = link.lock(); live && live->callback)
            live->callback->OnRecordingRegionEndDrag(rect);
    };
    m_region = new RecordingRegion(toCRect(recorder->currentArea()), true, std::move(listener));
}

MovableRegionRecording::~MovableRegionRecording() = default;

void MovableRegionRecording::release()
{
    // Copied out first, because no member can be read after the delete below.
    VideoRecorder* recorder = m_link->recorder;
    m_link.reset();
    m_region->deleteLater();
    delete this;
    recorder->release();
}

void MovableRegionRecording::start()
{
    m_link->recorder->start();
}

void MovableRegionRecording::pause()
{
    m_link->recorder->pause();
    m_region->setPaused(true);
}

void MovableRegionRecording::resume()
{
    m_link->recorder->resume();
    m_region->setPaused(false);
}

qint64 MovableRegionRecording::size()
{
    return m_link->recorder->size();
}

CScreenCanvasObject* MovableRegionRecording::canvas(CScreenCanvasCallback* callback)
{
    return m_link->recorder->canvas(callback);
}

int MovableRegionRecording::stillPicture(const QString& path, int imageType)
{
    return m_link->recorder->stillPicture(path, imageType);
}

CRect MovableRegionRecording::recordedArea() const
{
    return toCRect(m_link->recorder->currentArea());
}
