#pragma once

#include "core/OverlayWindow.h"
#include "engine/EngineTypes.h"
#include "region/RegionFrame.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

namespace screencast {

// The frame of a running region recording, drawn outside the captured area so it
// never shows in the recording, in the record or pause colours. With a movable
// region the user drags the frame, or holds Ctrl a moment and moves the mouse,
// and the capture follows: the listener hears when a move begins, every new
// rectangle and where the move ends. Rectangles are in screen pixels. Made,
// used and ended on the UI thread.
class RecordingRegion : public QObject {
    Q_OBJECT

public:
    struct Listener {
        std::function<void()> moveBegins;
        std::function<void(const CRect& screenRect)> moved;
        std::function<void(const CRect& screenRect)> moveEnds;
    };

    // How long Ctrl is held before the region follows the mouse, so that a
    // shortcut typed during the recording moves nothing.
    static constexpr int kLongPressMs = 500;

    RecordingRegion(const CRect& screenRect, bool movable, Listener listener);

    void setPaused(bool paused);
    CRect region() const;

private:
    void beginMove();
    void moveTo(const QRect& region);
    void endMove();
    void pollControlKey();

    const OverlayPtr<RegionFrame> m_frame;
    const Listener m_listener;
    QTimer m_controlPoll;
    int m_controlHeldMs = 0;
    bool m_followingMouse = false;
    QRect m_moveStartRegion;
    QPoint m_moveStartPointer;
};

} // namespace screencast
