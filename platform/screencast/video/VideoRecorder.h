#pragma once

// A screen recording, from the screen source (x11grab, or the desktop's
// screen-cast portal on Wayland) to the file.
//
// Pipeline (one timeline, RecordingClock, with pauses left out):
//   capture thread: source's picture -> what changed (Damage or the stream's
//     damage, pointer, windows)
//     -> masks, watermark, pointer drawn in place -> frame slot on the timeline
//     -> PictureConverter -> queue (unchanged pictures are not queued: the one
//     before lasts longer, unless the file lags behind the recording; converted
//     pictures are a third of captured ones)
//   encode thread:  queue -> VideoEncoder -> MediaFileWriter
//
// Adding a sound track: implement RecordingTrack (video/RecordingTrack.h) and
// put it into VideoRecordingRequest::tracks. The recorder adds the track's
// stream before the file's header, starts it in start() before the x11grab
// input opens (x11grab's clock runs from its open, a sound server takes half a
// second to deliver), lets the RecordingClock start the timeline only once every
// input delivered, and stops it in release() with the recorded end time. The
// track writes its packets into the same MediaFileWriter, which interleaves.

#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"
#include "output/FrameSlots.h"
#include "output/RecordingClock.h"
#include "output/RecordingTrack.h"
#include "video/CaptureArea.h"
#include "video/EncoderSettings.h"
#include "video/WindowMasks.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace screencast {

class MediaFileWriter;
class PictureConverter;
class RecordingPathLease;
class ScreenCanvas;
class ScreenSource;
class VideoEncoder;
struct CapturedPicture;
class PictureQueue;

// Everything one screen recording needs, resolved on the program's thread.
struct VideoRecordingRequest {
    QString path;
    std::unique_ptr<RecordingPathLease> pathLease; // held while the file is written
    EncoderSettings encoder;
    int frameRate = 30;
    QByteArray displayName; // the X display x11grab and the watcher connect to (XWayland's on Wayland)
    QRect area; // screen pixels; its size is the picture size
    CaptureArea::Motion motion = CaptureArea::Motion::Fixed;
    quint32 singleWindow = 0; // a window recorded alone, following it
    QRect singleWindowArea; // where that window was, whole: a change of its size is a resize
    MaskedWindows maskedWindows; // none: nothing is masked
    WindowMasks::Keep maskKeep = WindowMasks::Keep::AllButListed;
    MouseOpt mouse;
    ColorRef highlightColor = 0;
    ColorRef normalColor = 0;
    bool showBoundary = false;
    ColorRef boundaryColor = 0;
    ColorRef pausedBoundaryColor = 0;
    QImage watermark; // already at its size, premultiplied
    QPoint watermarkPosition; // in picture pixels
    std::vector<std::unique_ptr<RecordingTrack>> tracks;
};

class VideoRecorder final : public CScreenRecoderObject {
public:
    // Creates the file and its encoders. Null, with error filled, on failure.
    static VideoRecorder* create(CRecoderCallback* callback, VideoRecordingRequest request, QString* error);

    void release() override;
    void start() override;
    void pause() override;
    void resume() override;
    qint64 size() override;
    CScreenCanvasObject* canvas(CScreenCanvasCallback* callback) override;
    int stillPicture(const QString& path, int imageType) override;

    bool movedByProgram() const { return m_request.motion == CaptureArea::Motion::MovedByProgram; }
    // Where the recording reads the screen now. Any thread.
    QRect currentArea() const;
    // A recording whose region the program moves (CaptureArea::Motion::MovedByProgram)
    // reads from topLeft on from its next picture; the size stays and the area
    // stays on the screen. Any thread.
    void moveArea(QPoint topLeft);

private:
    VideoRecorder(CRecoderCallback* callback, VideoRecordingRequest request);
    ~VideoRecorder() override;

    struct CaptureSession;
    struct Grab;
    enum class Queued { Yes, Dropped, Failed };

    // The capture thread: open, then per picture place the next grab, decide
    // whether the picture changed, compose it and queue it.
    void capture();
    std::unique_ptr<CaptureSession> openCapture();
    // One picture read and, when it shows a change, queued. False on a failure
    // that ends the recording.
    bool captureNext(CaptureSession& session);
    // None when the source could not read. The first picture read starts the clock.
    std::optional<Grab> readPicture(CaptureSession& session);
    // The frame slot of a picture read at timelineUs; none, and counted, when an
    // earlier picture took it.
    std::optional<int64_t> placeInSlot(int64_t timelineUs);
    // False when the picture could not be queued.
    bool sendIfChanged(CaptureSession& session, Grab grab, int64_t slot, int64_t timelineUs, bool windowGone);
    // False when the single window recorded is gone.
    bool placeNextGrab(CaptureSession& session, const QRect& grabbedArea);
    // What of a picture may differ from the last one sent, in picture pixels.
    struct Change {
        QRect area;
        // It goes out even when its pixels turn out unchanged: after a pause or
        // a move, or to keep the file in step (area may then be empty).
        bool sure = false;
    };
    // None when the picture need not be sent.
    std::optional<Change> possibleChange(
        CaptureSession& session, const Grab& grab, int64_t slot, int64_t timelineUs, bool windowGone);
    // The rows of area where two pictures differ; empty when none do.
    static QRect differingRows(const CapturedPicture& picture, const CapturedPicture& before, QRect area);
    bool fileLags(int64_t slot) const;
    std::shared_ptr<CapturedPicture> compose(CaptureSession& session, Grab grab, bool windowGone) const;
    Queued queue(CaptureSession& session, std::shared_ptr<const CapturedPicture> picture, int64_t slot, QRect changed);

    void encode();
    void reportError(SRErrorCode code);
    // Where the canvas draws: the recorded area, or the whole screen when the area moves.
    QRect canvasArea() const;
    void stopThreads();

    CRecoderCallback* m_callback;
    VideoRecordingRequest m_request;
    RecordingClock m_clock;
    std::unique_ptr<MediaFileWriter> m_writer;
    std::unique_ptr<PictureConverter> m_converter; // capture thread, then release()
    std::unique_ptr<VideoEncoder> m_encoder;
    std::unique_ptr<PictureQueue> m_queue;
    std::unique_ptr<ScreenSource> m_source; // opened by create(), read by the capture thread
    std::thread m_captureThread;
    std::thread m_encodeThread;
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_errorReported { false };
    bool m_started = false;
    std::unique_ptr<ScreenCanvas> m_canvas; // UI thread

    // Written by the capture thread, read by the program's thread.
    mutable std::mutex m_latestMutex;
    std::shared_ptr<const CapturedPicture> m_latest;

    // The area read: the program's thread asks and requests moves, the capture
    // thread moves. Never held together with m_latestMutex.
    mutable std::mutex m_areaMutex;
    QRect m_currentArea;
    std::optional<QPoint> m_requestedTopLeft;

    // Frame slots and counts, capture thread only until the threads are joined.
    FrameSlots m_slots;
    int64_t m_grabSlot = -1; // of the newest picture read
    int64_t m_lastSlot = -1; // of the newest picture queued
    int64_t m_unchangedPictures = 0;
    int64_t m_missedSlots = 0; // no picture was read in them
    int64_t m_latePictures = 0; // read after their slot had one: the reads caught up
    int64_t m_droppedPictures = 0; // the encoder fell behind
    int64_t m_recordedUs = 0; // the timeline's end, once stopped
    int64_t m_endSlot = 0; // where the file's pictures end, once stopped
};

} // namespace screencast
