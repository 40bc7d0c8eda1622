/*
 * Polls from the UI thread for a recording with a movable region and keeps one frame in step with
 * it: created when a recording appears, recoloured at each poll, destroyed when the recording is
 * gone. The frame's moves go back through the functions of RecordingControl.
 */
#include "region/MovableRegionWatcher.h"

#include "region/RecordingControl.h"

#include <QApplication>

using screencast::MovableRegionWatcher;
using screencast::RecordingRegion;

namespace {

// Soon enough after a recording starts that the user never looks for the frame.
constexpr int kPollMs = 250;

} // namespace

MovableRegionWatcher::MovableRegionWatcher(QObject* parent)
    : QObject(parent)
{
    connect(&m_poll, &QTimer::timeout, this, &MovableRegionWatcher::check);
    m_poll.start(kPollMs);
}

void MovableRegionWatcher::startForProgram()
{
    QCoreApplication* program = QCoreApplication::instance();
    QMetaObject::invokeMethod(
        program,
        [program] {
            // Looked up inside the queued call, on the program's thread, so repeated calls still
            // leave a single watcher.
            if (qobject_cast<QApplication*>(program) && !program->findChild<MovableRegionWatcher*>())
                new MovableRegionWatcher(program);
        },
        Qt::QueuedConnection);
}

void MovableRegionWatcher::check()
{
    const std::optional<CRect> area = MovableRecordingArea();
    if (!area) {
        m_region.reset();
        return;
    }
    if (m_region) {
        m_region->setPaused(MovableRecordingPaused());
        return;
    }
    RecordingRegion::Listener listener;
    listener.moveBegins = [] { NotifyRecordingAreaDragBegins(); };
    listener.moved = [](const CRect& rect) { MoveRecordingArea(int(rect.left), int(rect.top)); };
    listener.moveEnds = [](const CRect& rect) { NotifyRecordingAreaDragEnds(rect); };
    // The area is read into the frame only here; afterwards the frame leads and the recording
    // follows.
    m_region = std::make_unique<RecordingRegion>(*area, true, std::move(listener));
}
