#pragma once

#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"

#include <memory>

namespace screencast {

class RecordingRegion;
class VideoRecorder;

// A screen recording whose region the user moves on screen: it owns the
// recording's frame, shown from its creation on and in the paused colours while
// paused, hands the user's moves to the recorder and tells the program when a
// drag begins and ends. Made, used and released on the UI thread; the program is
// called with no engine lock held, so it may call back into the engine, the
// recorder's release() included.
class MovableRegionRecording final : public CScreenRecoderObject {
public:
    // Takes over recorder, which the program must not hold apart from this.
    MovableRegionRecording(CRecoderCallback* callback, VideoRecorder* recorder);

    void release() override;
    void start() override;
    void pause() override;
    void resume() override;
    qint64 size() override;
    CScreenCanvasObject* canvas(CScreenCanvasCallback* callback) override;
    int stillPicture(const QString& path, int imageType) override;

    // Where the recording reads the screen now, in X screen pixels.
    CRect recordedArea() const;

private:
    // What the frame's listener reaches; gone once the recording is released, while
    // the frame may still finish the event that released it.
    struct Link {
        CRecoderCallback* callback;
        VideoRecorder* recorder;
    };

    ~MovableRegionRecording() override;

    std::shared_ptr<Link> m_link;
    RecordingRegion* m_region; // deleted later: the release may come from inside its own event
};

} // namespace screencast
