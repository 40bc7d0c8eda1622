#include "video/VideoRecorder.h"

#include "Log.h"
#include "canvas/ScreenCanvas.h"
#include "core/EngineContext.h"
#include "output/MediaFileWriter.h"
#include "video/BoundaryFrame.h"
#include "video/PictureConverter.h"
#include "video/PictureQueue.h"
#include "video/PointerPainter.h"
#include "video/ScreenSource.h"
#include "video/ScreenWatcher.h"
#include "video/StillPicture.h"
#include "video/VideoEncoder.h"
#include "windows/DesktopBeneath.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

#include <chrono>
#include <cmath>
#include <cstring>

namespace screencast {

// The newest captured picture with everything drawn in, for still pictures;
// never changed once made.
struct CapturedPicture {
    AVPacketPtr data; // 32-bit BGRx rows from the screen source
    QSize size;
    int stride = 0;
};

} // namespace screencast

using screencast::CapturedPicture;
using screencast::PictureQueue;
using screencast::VideoRecorder;

namespace {

// An unchanged screen still sends a picture whenever the file would otherwise
// end this far behind the recording: the pictures an encoder holds back, and
// the last one until the next tells how long it lasts, reach the file only when
// later pictures come. A killed recording loses no more than this (and the
// time until the file is cut next, MediaFileWriter).
constexpr double maxFileLagSeconds = 0.5;

// Moves a picture's content by (dx, dy) in place and blacks out what comes in
// from outside: the part of a window off the screen.
void shiftPicture(uint8_t* data, int stride, QSize size, QPoint offset)
{
    QImage view(data, size.width(), size.height(), stride, QImage::Format_RGB32);
    const QImage copy = view.copy();
    QPainter painter(&view);
    painter.fillRect(view.rect(), Qt::black);
    painter.drawImage(offset, copy);
}

} // namespace

VideoRecorder* VideoRecorder::create(CRecoderCallback* callback, VideoRecordingRequest request, QString* error)
{
    std::unique_ptr<MediaFileWriter> writer
        = MediaFileWriter::create(request.path, request.encoder.muxer, request.encoder.muxerOptions, error);
    if (!writer)
        return nullptr;
    std::unique_ptr<VideoEncoder> encoder = VideoEncoder::open(
        request.encoder, request.area.size(), request.frameRate, request.encoder.globalHeader, error);
    if (!encoder)
        return nullptr;
    std::unique_ptr<PictureConverter> converter
        = PictureConverter::create(request.encoder, request.area.size(), request.frameRate);
    if (!converter) {
        *error = QStringLiteral("no conversion into the pictures of %1").arg(request.encoder.encoder);
        return nullptr;
    }
    const int streamIndex = writer->addStream(encoder->context());
    if (streamIndex < 0) {
        *error = QStringLiteral("the file takes no video stream");
        return nullptr;
    }
    encoder->setOutput(writer.get(), streamIndex);
    for (const auto& track : request.tracks) {
        if (!track->addStream(*writer)) {
            *error = QStringLiteral("the file takes no sound stream");
            return nullptr;
        }
    }
    if (!writer->writeHeader()) {
        *error = QStringLiteral("cannot write %1").arg(request.path);
        return nullptr;
    }
    // A recording whose area cannot be read fails now, not after the countdown;
    // the desktop asks the user now, where it asks.
    std::unique_ptr<ScreenSource> source
        = OpenScreenSource(request.displayName, request.area, request.frameRate, request.mouse.recordCursor, error);
    if (!source)
        return nullptr;

    auto* recorder = new VideoRecorder(callback, std::move(request));
    recorder->m_source = std::move(source);
    recorder->m_writer = std::move(writer);
    recorder->m_encoder = std::move(encoder);
    recorder->m_converter = std::move(converter);
    recorder->m_writer->setFailureHandler([recorder] { recorder->reportError(SRError_WriteFile); });
    return recorder;
}

VideoRecorder::VideoRecorder(CRecoderCallback* callback, VideoRecordingRequest request)
    : m_callback(callback)
    , m_request(std::move(request))
    , m_queue(std::make_unique<PictureQueue>())
    , m_currentArea(m_request.area)
    , m_slots(m_request.frameRate)
{
}

VideoRecorder::~VideoRecorder() = default;

void VideoRecorder::start()
{
    if (m_started)
        return;
    m_started = true;
    Log("Screencast", 1, "recording %dx%d+%d+%d at %d fps into %s", m_request.area.width(), m_request.area.height(),
        m_request.area.x(), m_request.area.y(), m_request.frameRate, qUtf8Printable(m_request.path));
    // Sound first: the screen input's clock starts when it opens.
    for (const auto& track : m_request.tracks) {
        if (!track->start(m_clock, [this](SRErrorCode code) { reportError(code); }))
            reportError(SRError_Unknown);
    }
    m_encodeThread = std::thread([this] { encode(); });
    m_captureThread = std::thread([this] { capture(); });
}

void VideoRecorder::pause()
{
    m_clock.pause(RecordingClock::NowUs());
}

void VideoRecorder::resume()
{
    m_clock.resume(RecordingClock::NowUs());
}

qint64 VideoRecorder::size()
{
    return m_encoder->picturesEncoded();
}

CScreenCanvasObject* VideoRecorder::canvas(CScreenCanvasCallback* callback)
{
    // What is drawn on the screen is recorded like any other window: the canvas
    // is a window, and needs the program's widgets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Log("Screencast", 2, "canvas: the program shows no widgets, so there is nothing to draw on");
        return nullptr;
    }
    if (!m_canvas)
        m_canvas = std::make_unique<ScreenCanvas>(canvasArea());
    m_canvas->setCallback(callback);
    return m_canvas.get();
}

QRect VideoRecorder::canvasArea() const
{
    if (m_request.motion == CaptureArea::Motion::Fixed)
        return m_request.area;
    // Drawings stay where they are on the screen while the recorded area moves over them.
    return QGuiApplication::primaryScreen()->virtualGeometry();
}

int VideoRecorder::stillPicture(const QString& path, int imageType)
{
    std::shared_ptr<const CapturedPicture> latest;
    {
        std::lock_guard<std::mutex> lock(m_latestMutex);
        latest = m_latest;
    }
    if (!latest) {
        Log("Screencast", 2, "still picture: nothing captured yet");
        return -1;
    }
    return WriteStillPicture(latest->data->data, latest->stride, latest->size, path, imageType) ? 0 : -1;
}

void VideoRecorder::release()
{
    stopThreads();
    // The drawings leave the screen once the recording holds its last picture.
    m_canvas = nullptr;
    const int64_t pictures = m_encoder->picturesEncoded();
    // A file without pictures plays nowhere: the writer removes it when it is not finished.
    const char* file = "removed";
    if (pictures > 0)
        file = m_writer->finish() ? "complete" : "incomplete";
    // Every slot up to the end holds a picture, an unchanged or dropped one, or was missed.
    Log("Screencast", 1,
        "recording ended: %lld pictures, %lld unchanged, %lld slots missed, %lld late, %lld dropped, "
        "%.3f s recorded in %lld slots, file %s",
        qint64(pictures), qint64(m_unchangedPictures), qint64(m_missedSlots), qint64(m_latePictures),
        qint64(m_droppedPictures), double(m_recordedUs) / 1e6, qint64(m_endSlot), file);
    delete this;
}

void VideoRecorder::stopThreads()
{
    if (!m_started)
        return;
    m_stopping = true;
    m_captureThread.join();
    const int64_t endUs = m_clock.recordedUs(RecordingClock::NowUs());
    for (const auto& track : m_request.tracks)
        track->stop(endUs);
    m_recordedUs = endUs;
    m_endSlot = m_slots.endSlot(endUs);
    // The last picture read lasts until the end: the slots after it had none.
    if (m_grabSlot >= 0)
        m_missedSlots += m_endSlot - m_grabSlot - 1;
    // What the converter holds back, then the end: the last picture lasts until
    // the recording's end.
    m_converter->pushEnd();
    while (AVFramePtr picture = m_converter->pull())
        m_queue->push({ std::move(picture), 0 }, PictureQueue::Wait);
    m_queue->push({ nullptr, m_endSlot }, PictureQueue::Wait);
    m_encodeThread.join();
}

void VideoRecorder::reportError(SRErrorCode code)
{
    // The program stops the recording at the first error; later ones add nothing.
    if (m_errorReported.exchange(true))
        return;
    Log("Screencast", 2, "recording error %d", code);
    if (m_callback)
        m_callback->OnError(code);
}

void VideoRecorder::encode()
{
    EncodeQueuedPictures(
        *m_queue, *m_encoder, *m_writer, [this] { return m_writer->failed(); },
        [this](AVFramePtr picture) {
            if (!m_encoder->encode(picture.get()))
                reportError(SRError_Unknown);
        });
}

// What the capture thread keeps from one picture to the next.
struct VideoRecorder::CaptureSession {
    CaptureSession(const VideoRecordingRequest& request, QRect screenArea, std::unique_ptr<ScreenSource> source)
        : area(request.area, screenArea, request.motion)
        , pointer(paintedPointer(request.mouse, *source), request.highlightColor, request.normalColor)
        , windowOrigin(request.singleWindowArea.topLeft())
        , grabber(std::move(source))
    {
    }

    // The pointer the recorder draws: not the cursor itself where the desktop drew it.
    static MouseOpt paintedPointer(MouseOpt mouse, const ScreenSource& source)
    {
        if (source.showsPointer())
            mouse.recordCursor = false;
        return mouse;
    }

    std::unique_ptr<ScreenWatcher> watcher;
    CaptureArea area;
    std::optional<WindowMasks> masks;
    PointerPainter pointer;
    QPoint windowOrigin; // where the single window was when the grab was placed
    std::unique_ptr<ScreenSource> grabber;
    std::optional<BoundaryFrame> boundary;
    bool clockStarted = false; // by the first picture read
    bool forceNext = true; // the next picture goes out whatever changed
    QRect lastSentArea;
    QRect previousDamage;
    QRect lastPointerArea; // where the pointer was drawn last, in screen pixels
    std::shared_ptr<const CapturedPicture> lastSent; // the picture the converter holds
};

// One picture as the screen source read it.
struct VideoRecorder::Grab {
    AVPacketPtr packet;
    int64_t us = 0;
    QRect area;
    QPoint windowOrigin;
};

std::unique_ptr<VideoRecorder::CaptureSession> VideoRecorder::openCapture()
{
    const VideoRecordingRequest& request = m_request;
    std::unique_ptr<ScreenWatcher> watcher = ScreenWatcher::open(request.displayName);
    if (!watcher)
        return nullptr;
    auto session = std::make_unique<CaptureSession>(request, watcher->screenArea(), std::move(m_source));
    if (request.maskedWindows) {
        // Windows left out show what lies beneath them where the desktop keeps its pictures.
        std::unique_ptr<DesktopBeneath> beneath
            = request.maskKeep == WindowMasks::Keep::AllButListed ? DesktopBeneath::open(request.displayName) : nullptr;
        session->masks.emplace(
            watcher->connection(), watcher->root(), request.maskedWindows, request.maskKeep, std::move(beneath));
    }

    // An area that goes with the pointer starts where the pointer is: its first
    // picture must not show where the program's rectangle was.
    watcher->look();
    session->area.followPointer(watcher->pointer().position);
    session->grabber->moveTo(session->area.area().topLeft());
    if (request.showBoundary && !request.singleWindow)
        session->boundary.emplace(watcher->connection(), watcher->root(), session->area.area(), request.boundaryColor,
            request.pausedBoundaryColor);
    session->watcher = std::move(watcher);
    return session;
}

void VideoRecorder::capture()
{
    const std::unique_ptr<CaptureSession> session = openCapture();
    if (!session) {
        reportError(SRError_Unknown);
        return;
    }
    // A recording stopped before its first picture still gets one: a file
    // without pictures does not play. A pause holds it back like any other.
    while (!m_stopping || (m_lastSlot < 0 && !m_clock.paused())) {
        if (!captureNext(*session)) {
            reportError(SRError_Unknown);
            return;
        }
    }
}

bool VideoRecorder::captureNext(CaptureSession& session)
{
    std::optional<Grab> grab = readPicture(session);
    if (!grab)
        return false;
    // A picture takes the time it was read, whatever x11grab's own frame
    // count says: after the reads were held up, x11grab hands out the
    // pictures it owes at once, and they share a slot. What changed
    // meanwhile stays in the X server's (or the source's) reports for the
    // next picture.
    const std::optional<int64_t> timelineUs = m_clock.toTimelineUs(grab->us);
    std::optional<int64_t> slot;
    if (timelineUs) {
        slot = placeInSlot(*timelineUs);
        if (!slot)
            return true;
    }
    session.watcher->look();
    if (session.watcher->connectionBroken())
        return false;
    if (session.boundary)
        session.boundary->showPaused(m_clock.paused());

    const bool windowGone = !placeNextGrab(session, grab->area);
    if (!timelineUs) {
        // After a pause everything may have changed.
        session.forceNext = true;
        m_slots.restart();
        return true;
    }
    return sendIfChanged(session, std::move(*grab), *slot, *timelineUs, windowGone);
}

std::optional<VideoRecorder::Grab> VideoRecorder::readPicture(CaptureSession& session)
{
    Grab grab;
    grab.packet.reset(av_packet_alloc());
    if (!grab.packet || !session.grabber->grab(grab.packet.get()))
        return std::nullopt;
    grab.us = RecordingClock::NowUs();
    grab.area = session.grabber->area();
    grab.windowOrigin = session.windowOrigin;
    if (!session.clockStarted) {
        m_clock.start(grab.us);
        session.clockStarted = true;
    }
    return grab;
}

std::optional<int64_t> VideoRecorder::placeInSlot(int64_t timelineUs)
{
    const std::optional<int64_t> slot = m_slots.place(timelineUs);
    if (!slot) {
        ++m_latePictures;
        return std::nullopt;
    }
    if (m_grabSlot >= 0)
        m_missedSlots += std::max<int64_t>(0, *slot - m_grabSlot - 1);
    m_grabSlot = *slot;
    return slot;
}

bool VideoRecorder::sendIfChanged(CaptureSession& session, Grab grab, int64_t slot, int64_t timelineUs, bool windowGone)
{
    const std::optional<Change> change = possibleChange(session, grab, slot, timelineUs, windowGone);
    if (!change) {
        ++m_unchangedPictures;
        return true;
    }
    const QRect sentArea = grab.area;
    std::shared_ptr<CapturedPicture> picture = compose(session, std::move(grab), windowGone);
    // Damage says where drawing went, not whether it changed anything: a
    // redrawn caret, or drawing that the previous grab already held.
    const QRect changed = change->sure ? change->area : differingRows(*picture, *session.lastSent, change->area);
    if (changed.isEmpty() && !change->sure) {
        ++m_unchangedPictures;
        return true;
    }
    switch (queue(session, std::move(picture), slot, changed)) {
    case Queued::Failed:
        return false;
    case Queued::Dropped:
        // What it showed must still come, even if the screen now stays still.
        if (m_droppedPictures++ == 0)
            Log("Screencast", 2, "the encoder falls behind: pictures are dropped");
        session.forceNext = true;
        return true;
    case Queued::Yes:
        m_lastSlot = slot;
        session.lastSentArea = sentArea;
        session.forceNext = false;
        return true;
    }
    return true;
}

bool VideoRecorder::placeNextGrab(CaptureSession& session, const QRect& grabbedArea)
{
    const VideoRecordingRequest& request = m_request;
    ScreenWatcher& watcher = *session.watcher;
    bool windowThere = true;
    if (request.singleWindow) {
        const std::optional<WindowPlace> place
            = LocateWindow(watcher.connection(), watcher.root(), request.singleWindow);
        if (!place) {
            reportError(SRError_WindowClosed);
            windowThere = false;
        } else {
            if (place->area.size() != request.singleWindowArea.size())
                reportError(SRError_WindowResized);
            session.windowOrigin = place->area.topLeft();
            session.area.moveTo(session.windowOrigin);
        }
    } else if (request.motion == CaptureArea::Motion::MovedByProgram) {
        std::lock_guard<std::mutex> lock(m_areaMutex);
        if (m_requestedTopLeft)
            session.area.moveTo(*std::exchange(m_requestedTopLeft, std::nullopt));
    } else {
        session.area.followPointer(watcher.pointer().position);
    }
    if (session.area.area() != grabbedArea) {
        session.grabber->moveTo(session.area.area().topLeft());
        if (session.boundary)
            session.boundary->moveTo(session.area.area());
        std::lock_guard<std::mutex> lock(m_areaMutex);
        m_currentArea = session.area.area();
    }
    return windowThere;
}

std::optional<VideoRecorder::Change> VideoRecorder::possibleChange(
    CaptureSession& session, const Grab& grab, int64_t slot, int64_t timelineUs, bool windowGone)
{
    const bool masksChanged = session.masks && session.masks->update();
    // Damage reported after this grab belongs to the next picture too; what lies beneath the
    // masks was read just now.
    const QRect damage = session.grabber->takeChanged().value_or(session.watcher->damage());
    const QRect beneath = session.masks ? session.masks->changedBeneath() : QRect();
    const QRect screenChanged = (damage | session.previousDamage | beneath) & grab.area;
    session.previousDamage = damage;
    const bool pointerChanged = session.pointer.update(session.watcher->pointer(), timelineUs);
    QRect pointerArea;
    if (pointerChanged) {
        // Where the pointer was is drawn anew as well as where it is.
        const QRect drawn = session.pointer.paintedArea();
        pointerArea = drawn | std::exchange(session.lastPointerArea, drawn);
    }
    const bool areaMoved = grab.area != session.lastSentArea;
    const QRect whole(QPoint(0, 0), grab.area.size());
    const bool shifted = m_request.singleWindow && grab.windowOrigin != grab.area.topLeft();
    if (session.forceNext || masksChanged || areaMoved || windowGone || shifted)
        return Change { whole, true };
    const QRect changed = (screenChanged | pointerArea).translated(-grab.area.topLeft()) & whole;
    const bool lags = fileLags(slot);
    if (changed.isEmpty() && !lags)
        return std::nullopt;
    return Change { changed, lags };
}

QRect VideoRecorder::differingRows(const CapturedPicture& picture, const CapturedPicture& before, QRect area)
{
    if (area.isEmpty() || picture.size != before.size || picture.stride != before.stride)
        return area;
    const size_t offset = size_t(area.left()) * 4;
    const size_t length = size_t(area.width()) * 4;
    const auto rowDiffers = [&](int y) {
        const size_t start = size_t(y) * size_t(picture.stride) + offset;
        return memcmp(picture.data->data + start, before.data->data + start, length) != 0;
    };
    int top = area.top();
    while (top <= area.bottom() && !rowDiffers(top))
        ++top;
    if (top > area.bottom())
        return QRect();
    int bottom = area.bottom();
    while (!rowDiffers(bottom))
        --bottom;
    return QRect(area.left(), top, area.width(), bottom - top + 1);
}

bool VideoRecorder::fileLags(int64_t slot) const
{
    // An encoder still busy with queued pictures is not pushed further, nor a
    // file that takes no more.
    const int64_t maxLagSlots = std::llround(maxFileLagSeconds * m_request.frameRate);
    return slot - m_encoder->writtenEndPts() >= maxLagSlots && m_queue->empty() && !m_writer->failed();
}

std::shared_ptr<CapturedPicture> VideoRecorder::compose(CaptureSession& session, Grab grab, bool windowGone) const
{
    const VideoRecordingRequest& request = m_request;
    auto picture = std::make_shared<CapturedPicture>();
    picture->size = grab.area.size();
    picture->stride = session.grabber->stride();
    uint8_t* data = grab.packet->data;
    QImage view(data, picture->size.width(), picture->size.height(), picture->stride, QImage::Format_RGB32);
    if (windowGone)
        view.fill(Qt::black);
    else if (request.singleWindow && grab.windowOrigin != grab.area.topLeft())
        shiftPicture(data, picture->stride, picture->size, grab.area.topLeft() - grab.windowOrigin);
    {
        QPainter painter(&view);
        if (session.masks)
            session.masks->paint(painter, grab.area);
        if (!request.watermark.isNull())
            painter.drawImage(request.watermarkPosition, request.watermark);
        session.pointer.paint(painter, request.singleWindow ? grab.windowOrigin : grab.area.topLeft());
    }
    picture->data = std::move(grab.packet);
    return picture;
}

VideoRecorder::Queued VideoRecorder::queue(
    CaptureSession& session, std::shared_ptr<const CapturedPicture> picture, int64_t slot, QRect changed)
{
    if (!m_converter->push(picture->data->data, picture->stride, slot, changed))
        return Queued::Failed;
    // What the converter holds now, queued or not.
    session.lastSent = picture;
    {
        std::lock_guard<std::mutex> lock(m_latestMutex);
        m_latest = std::move(picture);
    }
    bool queued = true;
    while (AVFramePtr converted = m_converter->pull())
        queued = m_queue->push({ std::move(converted), 0 }) && queued;
    return queued ? Queued::Yes : Queued::Dropped;
}

QRect VideoRecorder::currentArea() const
{
    std::lock_guard<std::mutex> lock(m_areaMutex);
    return m_currentArea;
}

void VideoRecorder::moveArea(QPoint topLeft)
{
    std::lock_guard<std::mutex> lock(m_areaMutex);
    m_requestedTopLeft = topLeft;
}
