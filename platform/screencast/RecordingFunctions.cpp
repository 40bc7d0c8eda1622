// Screen recordings, and what the program sets up for them.

#include "Log.h"
#include "audio/SoundTrack.h"
#include "core/Displays.h"
#include "core/EngineContext.h"
#include "engine/ScreenCast.h"
#include "region/MovableRegionRecording.h"
#include "video/ScreenWatcher.h"
#include "video/VideoRecorder.h"
#include "video/WindowMasks.h"
#include "windows/OwnWindows.h"

#include <QApplication>
#include <QImageReader>
#include <QX11Info>

#include <X11/Xlib.h>

#include <cmath>
#include <limits>

using screencast::CaptureArea;
using screencast::EngineSettings;
using screencast::VideoRecorder;
using screencast::VideoRecordingRequest;
using screencast::WindowMasks;
using screencast::audio::SoundTrack;

namespace {

// The X display the program itself shows on, which x11grab must read: the
// program may have been given another display than DISPLAY names.
QByteArray x11DisplayName()
{
    if (QX11Info::isPlatformX11() && QX11Info::display())
        return QByteArray(DisplayString(QX11Info::display()));
    return qgetenv("DISPLAY");
}

// Why the program's capture rectangle, on the display with those bounds, cannot
// be recorded, or null when it can. Its doubles become ints by truncation, which
// is undefined for what int cannot hold, and QRect would quietly turn a rectangle
// with its right or bottom edge first around instead.
const char* unrecordableCapture(const CRect& rect, const CRect& display)
{
    const double left = std::trunc(rect.left);
    const double top = std::trunc(rect.top);
    const double width = std::trunc(rect.right - rect.left);
    const double height = std::trunc(rect.bottom - rect.top);
    const double screenLeft = left + std::trunc(display.left);
    const double screenTop = top + std::trunc(display.top);
    const auto fitsInt = [](double value) {
        return value >= double(std::numeric_limits<int>::min()) && value <= double(std::numeric_limits<int>::max());
    };
    // QRect keeps the right and bottom edges, on the display and then on the
    // screen, so they must fit too. NaN fits nowhere.
    for (const double value : { left, top, width, height, left + width, top + height, screenLeft, screenTop,
             screenLeft + width, screenTop + height }) {
        if (!fitsInt(value))
            return "is not a rectangle of screen coordinates";
    }
    if (rect.right < rect.left || rect.bottom < rect.top)
        return "has its right or bottom edge before its left or top";
    return nullptr;
}

// The capture rectangle in whole pixels; unrecordableCapture says whether it has them.
QRect truncated(const CRect& rect)
{
    const int left = int(std::trunc(rect.left));
    const int top = int(std::trunc(rect.top));
    return QRect(left, top, int(std::trunc(rect.right - rect.left)), int(std::trunc(rect.bottom - rect.top)));
}

CaptureArea::Motion motionOf(const MouseOpt& mouse)
{
    switch (mouse.mouseMethod) {
    case MouseMethod_Fixed:
        return mouse.movableRegion ? CaptureArea::Motion::MovedByProgram : CaptureArea::Motion::CentredOnPointer;
    case MouseMethod_Follow:
        return CaptureArea::Motion::PushedByPointer;
    default:
        return CaptureArea::Motion::Fixed;
    }
}

QImage loadWatermark(const QString& path, const QRect& rect)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        Log("Screencast", 2, "watermark %s cannot be read: %s", qUtf8Printable(path),
            qUtf8Printable(reader.errorString()));
        return QImage();
    }
    if (rect.isValid() && image.size() != rect.size())
        image = image.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The screen area a recording reads, or an empty rectangle when it cannot read any.
QRect recordedArea(const VideoOpt& video, const MouseOpt& mouse, const QRect& singleWindowArea, const CRect& display,
    const screencast::ScreenWatcher& screen)
{
    if (!singleWindowArea.isNull())
        return CaptureArea(singleWindowArea, screen.screenArea(), CaptureArea::Motion::Fixed).area();
    const QRect area = truncated(video.capture).translated(int(display.left), int(display.top));
    const CaptureArea::Motion motion = motionOf(mouse);
    if (motion == CaptureArea::Motion::Fixed)
        return area & screen.screenArea();
    return CaptureArea(area, screen.screenArea(), motion).area();
}

// The encoder and frame rate of a recording into fileType; false, after a log line, when there are none.
bool chooseEncoding(
    VideoRecordingRequest& request, int fileType, const VideoOpt& video, const EngineSettings::Values& settings)
{
    const auto encoder = screencast::ChooseEncoderSettings(fileType, video.codec, video.quality, settings.hevc10Bit);
    if (!encoder) {
        Log("Screencast", 2, "scVideoRecord: output type %d takes no codec %d at quality %d", fileType, video.codec,
            video.quality);
        return false;
    }
    request.encoder = *encoder;
    const std::optional<int> frameRate = screencast::RecordedFrameRate(video.frameRate, fileType);
    if (!frameRate) {
        Log("Screencast", 2, "scVideoRecord: %d is no frame rate", video.frameRate);
        return false;
    }
    if (*frameRate != video.frameRate)
        Log("Screencast", 1, "scVideoRecord: %d frames a second asked, %d recorded, the most output type %d takes",
            video.frameRate, *frameRate, fileType);
    request.frameRate = *frameRate;
    return true;
}

// Where the single window to record is on the screen; false, after a log line, when it is not there.
bool locateSingleWindow(
    VideoRecordingRequest& request, const EngineSettings::Values& settings, const screencast::ScreenWatcher& screen)
{
    const auto place = settings.includedWindows.isEmpty()
        ? std::nullopt
        : screencast::LocateWindow(screen.connection(), screen.root(), settings.includedWindows.first());
    if (!place) {
        Log("Screencast", 2, "scVideoRecord: the window to record is not there");
        return false;
    }
    request.singleWindow = settings.includedWindows.first();
    request.singleWindowArea = place->area;
    return true;
}

// The windows the recording masks, by the window option.
void chooseMaskedWindows(
    VideoRecordingRequest& request, WindowListOption windowOption, const EngineSettings::Values& settings)
{
    switch (windowOption) {
    case WindowListOption_Include:
        if (!settings.includedWindows.isEmpty())
            request.maskedWindows = [windows = settings.includedWindows] { return windows; };
        request.maskKeep = WindowMasks::Keep::OnlyListed;
        break;
    case WindowListOption_Exclude:
        // The program's windows shown once the recording runs (the control bar, the size tip) are left out too.
        request.maskedWindows = [excluded = settings.excludedWindows, kept = settings.includedWindows,
                                    own = screencast::OwnWindows::follow()] { return excluded + own->windows(kept); };
        request.maskKeep = WindowMasks::Keep::AllButListed;
        break;
    default:
        break;
    }
}

// What is drawn over the screen's pictures: the pointer, the boundary and the watermark.
void chooseOverlays(
    VideoRecordingRequest& request, const MouseOpt& mouse, bool showBoundary, const EngineSettings::Values& settings)
{
    request.mouse = mouse;
    request.highlightColor = settings.mouseHighlightColor;
    request.normalColor = settings.mouseNormalColor;
    // A region the user may move has its own frame, which shows the recorded area.
    request.showBoundary = showBoundary && request.motion != CaptureArea::Motion::MovedByProgram;
    request.boundaryColor = settings.recordBoxLineColor;
    request.pausedBoundaryColor = settings.pauseBoxLineColor;
    request.watermark = loadWatermark(settings.watermarkPath, settings.watermarkRect);
    request.watermarkPosition = settings.watermarkRect.topLeft();
}

void chooseSound(VideoRecordingRequest& request, int fileType, const AudioOpt& audio)
{
    if (!audio.recordSystemSound && !audio.recordMicrophone)
        return;
    if (fileType == OutputVideo_GIF)
        Log("Screencast", 1, "scVideoRecord: a GIF has no sound; the sound is left out");
    else
        request.tracks.push_back(std::make_unique<SoundTrack>(fileType, audio));
}

} // namespace

CBasePtr<CScreenRecoderObject> scVideoRecord(CRecoderCallback* callback, int fileType, const QString& path,
    VideoOpt video, AudioOpt audio, MouseOpt mouse, bool showBoundary, WindowListOption windowOption)
{
    const std::shared_ptr<screencast::EngineContext> context = screencast::EngineContext::require("scVideoRecord");
    if (!context)
        return nullptr;
    const EngineSettings::Values settings = context->settings().values();
    VideoRecordingRequest request;
    request.path = path;
    if (!chooseEncoding(request, fileType, video, settings))
        return nullptr;
    const CRect display = context->display().bounds();
    // The single window's place is where it is on the screen, not the capture rectangle.
    if (windowOption != WindowListOption_Single) {
        if (const char* problem = unrecordableCapture(video.capture, display)) {
            Log("Screencast", 2, "scVideoRecord: capture rectangle (%g,%g)-(%g,%g) %s", video.capture.left,
                video.capture.top, video.capture.right, video.capture.bottom, problem);
            return nullptr;
        }
    }
    request.displayName = x11DisplayName();
    if (request.displayName.isEmpty()) {
        Log("Screencast", 2, "scVideoRecord: no X display (DISPLAY is not set)");
        return nullptr;
    }
    const auto screen = screencast::ScreenWatcher::open(request.displayName);
    if (!screen || (windowOption == WindowListOption_Single && !locateSingleWindow(request, settings, *screen)))
        return nullptr;
    request.area = recordedArea(video, mouse, request.singleWindowArea, display, *screen);
    request.area.setSize(screencast::EncodableSize(request.area.size(), request.encoder));
    if (request.area.isEmpty()) {
        Log("Screencast", 2, "scVideoRecord: nothing of (%g,%g)-(%g,%g) window option %d is on the screen",
            video.capture.left, video.capture.top, video.capture.right, video.capture.bottom, int(windowOption));
        return nullptr;
    }
    request.motion = windowOption == WindowListOption_Single ? CaptureArea::Motion::Fixed : motionOf(mouse);
    chooseMaskedWindows(request, windowOption, settings);
    chooseOverlays(request, mouse, showBoundary, settings);
    chooseSound(request, fileType, audio);

    // Opening the file empties it: a file another recording writes stays its own.
    request.pathLease = screencast::RecordingPathLease::take(context, path);
    if (!request.pathLease)
        return nullptr;
    QString error;
    VideoRecorder* recorder = VideoRecorder::create(callback, std::move(request), &error);
    if (!recorder) {
        Log("Screencast", 2, "scVideoRecord: %s", qUtf8Printable(error));
        return nullptr;
    }
    // The frame of a region the user moves is a window: it needs the program's widgets.
    if (recorder->movedByProgram() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        return CBasePtr<CScreenRecoderObject>(new screencast::MovableRegionRecording(callback, recorder));
    return CBasePtr<CScreenRecoderObject>(recorder);
}

void SetHEVC10BITEnabled(bool enabled)
{
    screencast::EditEngineSettings("SetHEVC10BITEnabled", [&](EngineSettings::Values& v) { v.hevc10Bit = enabled; });
}

void SetMouseHighLightColor(ColorRef color)
{
    screencast::EditEngineSettings(
        "SetMouseHighLightColor", [&](EngineSettings::Values& v) { v.mouseHighlightColor = color; });
}

void SetMouseNormalColor(ColorRef color)
{
    screencast::EditEngineSettings(
        "SetMouseNormalColor", [&](EngineSettings::Values& v) { v.mouseNormalColor = color; });
}

void IncludeWindowClear()
{
    screencast::EditEngineSettings("IncludeWindowClear", [](EngineSettings::Values& v) { v.includedWindows.clear(); });
}

void IncludeWindowAdd(quint32 windowId)
{
    screencast::EditEngineSettings(
        "IncludeWindowAdd", [&](EngineSettings::Values& v) { v.includedWindows.append(windowId); });
}

void ExcludeWindowClear()
{
    screencast::EditEngineSettings("ExcludeWindowClear", [](EngineSettings::Values& v) { v.excludedWindows.clear(); });
}

void ExcludeWindowAdd(quint32 windowId)
{
    screencast::EditEngineSettings(
        "ExcludeWindowAdd", [&](EngineSettings::Values& v) { v.excludedWindows.append(windowId); });
}

void SetWatermark(const QString& path, int x, int y, int width, int height)
{
    const bool set = screencast::EditEngineSettings("SetWatermark", [&](EngineSettings::Values& v) {
        v.watermarkPath = path;
        v.watermarkRect = path.isEmpty() ? QRect() : QRect(x, y, width, height);
    });
    if (!set)
        return;
    if (path.isEmpty())
        Log("Screencast", 1, "watermark off");
    else
        Log("Screencast", 1, "watermark %s at (%d,%d) %dx%d", qUtf8Printable(path), x, y, width, height);
}
