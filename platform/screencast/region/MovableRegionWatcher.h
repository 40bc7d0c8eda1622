#pragma once

#include "region/RecordingRegion.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace screencast {

// Shows the frame of a running recording whose region the user may move, for as
// long as there is one, in the paused colours while it is paused, and hands the
// user's moves to that recording. Recordings
// run on their own threads, so the UI thread looks for one a few times a second.
class MovableRegionWatcher : public QObject {
    Q_OBJECT

public:
    explicit MovableRegionWatcher(QObject* parent);

    // Starts one watcher for the program once its event loop runs; does nothing
    // without the program's widgets.
    static void startForProgram();

private:
    void check();

    QTimer m_poll;
    std::unique_ptr<RecordingRegion> m_region;
};

} // namespace screencast
