/*
 * Turns the stored recording settings into engine options, creates an engine recorder from them
 * and drives it until its release. A screen recording needs checkTempfilePath first, which settles
 * the file stem; recordVideo then adds the extension, settles codecs, windows and frame size and
 * creates the recorder, and start sets it going and fetches the drawing canvas. Recorder, canvas
 * pointer and error code sit in m_private, where engine notices also write. recordVideo calls the
 * helpers at the top in a fixed order, because later ones correct what earlier ones chose.
 * initScreencast must come before all this and uninitScreencast after it.
 */
#include "ScreenRecorder.h"

#include "Device.h"
#include "DeviceManager.h"
#include "EngineConvert.h"
#include "Log.h"
#include "RYGA.h"
#include "RecordParameter.h"
#include "RyFileUtils.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "ScreenCanvasEvent.h"
#include "ScreenRecorderPrivate.h"
#include "ScreenRegion.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "WindowListManger.h"
#include "engine/ScreenCast.h"
#include "foundation/Clock.h"
#include "foundation/StatusItem.h"
#include "foundation/Utils.h"
#include "platform/session/DesktopSession.h"

#include <QFileInfo>
#include <QPushButton>
#include <QVector>

namespace {
const char* const kTag = "ScreenRecorder";
ScreenRecorder::WatermarkPlacer s_watermarkPlacer = nullptr;
// The product's own subfolder inside any temporary folder.
const char* const kProductSubfolder = "/Vuviro Vudorave";

// Below this chackTempFile refuses the folder. The LL suffix makes the product 64-bit: 4 GiB is
// 4294967296, one more than an unsigned 32-bit number holds.
const qint64 kMinTempSpaceBytes = 4LL * 1024 * 1024 * 1024;
// From here up a folder is taken without a question. Between the limits the user may go on: 6 GiB
// free warns with Continue, 3 GiB without it.
const qint64 kGoodTempSpaceBytes = 8LL * 1024 * 1024 * 1024;
// Marked for translation here and looked up by QObject::tr when the warning is shown, which finds
// the text as long as the context stays "QObject".
const char* const kTooLittleSpaceMessage = QT_TRANSLATE_NOOP("QObject",
    "To avoid system error and get a smooth recording, you need to make sure the temporary disk space is no less than 4GB. Please free up more space or change the temporary path.");
const char* const kLittleSpaceMessage = QT_TRANSLATE_NOOP("QObject",
    "To ensure a long-term recording and system running normally, you need to make sure the temporary disk space is no less than 8GB. Please free up more space or change the temporary path.");
// A GIF recording stops when its frames' estimated size reaches 1.5 GiB.
const qint64 kGifLimitBytes = 1610612736LL;

// Shapes are filled translucently so that what they cover stays visible.
const int kCanvasFillAlpha = 0x64;

std::unique_ptr<Device> m_pDevice;

// The two 0-ended lists of GetAVFormatCodecs: video codecs, then audio codecs.
struct CodecLists {
    QVector<int> video;
    QVector<int> audio;
};

// Reads up to the first 0 as video codecs, steps over it and reads up to the second 0 as audio
// codecs: 3, 5, 0, 2, 0 gives video {3, 5} and audio {2}. Both zeros have to be there, as nothing
// else ends the loops.
CodecLists readCodecLists(const int* lists)
{
    CodecLists result;
    const int* entry = lists;
    for (; *entry != 0; ++entry)
        result.video.append(*entry);
    for (++entry; *entry != 0; ++entry)
        result.audio.append(*entry);
    return result;
}

struct Container {
    OutputVideoFileType type;
    const char* extension;
};

Container containerFor(RP_Format format)
{
    switch (format) {
    case RP_GIF:
        return { OutputVideo_GIF, ".gif" };
    case RP_MOV:
        return { OutputVideo_MOV, ".mov" };
    default:
        return { OutputVideo_MP4, ".mp4" };
    }
}

struct StillFormat {
    const char* extension;
    ImageFileType type;
};

// RP_JPG and RP_JPEG share the .jpg extension but ask the engine for different image types; a
// format without a case is saved as PNG.
StillFormat stillFormatFor(int format)
{
    switch (format) {
    case RP_GIF:
        return { ".gif", ImageFile_GIF };
    case RP_JPG:
        return { ".jpg", ImageFile_JPG };
    case RP_BMP:
        return { ".bmp", ImageFile_BMP };
    case RP_TIFF:
        return { ".tiff", ImageFile_TIFF };
    case RP_JPEG:
        return { ".jpg", ImageFile_JPG2 };
    default:
        return { ".png", ImageFile_PNG };
    }
}

// ProRes 422 asks for 16-bit PCM, ProRes 4444 for 24-bit PCM, other video codecs for the
// container's first audio codec. The wish counts if the container lists it; otherwise, and with an
// empty list, the answer is AAC.
int audioCodecFor(int videoCodec, const CodecLists& codecs)
{
    int audioCodec = AudioCodec_AAC;
    if (videoCodec == RP_ProRes422)
        audioCodec = AudioCodec_PCM16;
    else if (videoCodec == RP_ProRes4444)
        audioCodec = AudioCodec_PCM24;
    else if (!codecs.audio.isEmpty())
        audioCodec = codecs.audio.first();
    return codecs.audio.contains(audioCodec) ? audioCodec : int(AudioCodec_AAC);
}

int clickEffectFor(RP_MouseClick click)
{
    return click == RP_MouseClick_Show || click == RP_MouseClick_Blink ? int(click) : 0;
}

// The picture as chosen, before the container's codecs are checked.
struct PictureChoice {
    QRect region;
    int frameRate = 0;
    RP_CodecType codec = RP_H264;
    RP_CodecQuality quality = RP_Quality_Middle;
};

PictureChoice readPictureChoice(RecordParameter* parameters)
{
    PictureChoice picture;
    parameters->getVideoOpt(picture.region, picture.frameRate, picture.codec, picture.quality);
    return picture;
}

AudioOpt readAudioOpt(RecordParameter* parameters)
{
    AudioOpt audio;
    audio.recordSystemSound = parameters->getSysAudioEnable();
    audio.recordMicrophone = parameters->getMicEnable();
    // Of the three values getAudioOpt fills, the quality alone is kept: chooseCodecs settles the
    // codec later to suit the container, and the delay comes from getSpeakerDelayWithBase.
    RP_CodecType unusedAudioCodec = RP_H264;
    int unusedDelay = 0;
    RP_CodecQuality audioQuality = RP_Quality_Middle;
    parameters->getAudioOpt(unusedAudioCodec, audioQuality, unusedDelay);
    audio.quality = audioQuality;
    audio.speakerDelay = parameters->getSpeakerDelayWithBase();
    return audio;
}

// The region of a recording around the pointer: the configured size, at most the display's.
CRect aroundMouseRegion(RecordParameter* parameters)
{
    const QSize configured = parameters->getAroundMouseSize();
    QSize size = configured;
    const QRect display = DeviceManager::instance()->getFullScreenRect(parameters->getUseDisplayIndex());
    // A size too large in one direction gives way to the whole display instead of being cut on
    // that side: 2560x600 on a 1920x1080 display becomes 1920x1080, not 1920x600.
    if (display.width() < size.width() || display.height() < size.height())
        size = display.size();
    Log(kTag, 1, "MouseMethod::Center, sz(%d,%d)", configured.width(), configured.height());
    const CRect region { 0.0, 0.0, double(size.width()), double(size.height()) };
    Log(kTag, 1, "MouseMethod::Center, video Rect(0,0, %f,%f)", region.right, region.bottom);
    return region;
}

// The pointer's options, with its colours handed to the engine. A region around or following the
// pointer is chosen for one recording: the choice is spent here, and the former replaces capture.
MouseOpt takeMouseOpt(RecordParameter* parameters, CRect& capture)
{
    MouseOpt mouse;
    RP_MouseClick click = RP_MouseClick_None;
    QColor highlightColor;
    QColor normalColor;
    parameters->getMouseOpt(mouse.recordCursor, mouse.indicateCursor, click, highlightColor, normalColor);
    mouse.clickEffect = clickEffectFor(click);
    // The first matching mode wins: around the pointer, then following it, then a movable region.
    // With none of them mouseMethod keeps its default.
    if (parameters->isAroundMouse()) {
        capture = aroundMouseRegion(parameters);
        parameters->setAroundMouse(false);
        mouse.mouseMethod = MouseMethod_Fixed;
    } else if (parameters->isFollowMouse()) {
        parameters->setFollowMouse(false);
        mouse.mouseMethod = MouseMethod_Follow;
    } else if (parameters->getMoveRegion()) {
        mouse.mouseMethod = MouseMethod_Fixed;
        mouse.movableRegion = 1;
    }
    SetMouseHighLightColor(qColor2ColorRef(highlightColor));
    SetMouseNormalColor(qColor2ColorRef(normalColor));
    return mouse;
}

// Settles the codecs on ones the container takes (a replaced video codec is stored as the choice);
// false when the engine offers no video codec for it.
bool chooseCodecs(RecordParameter* parameters, OutputVideoFileType container, PictureChoice& picture, AudioOpt& audio)
{
    audio.codec = AudioCodec_AAC;
    const int* lists = GetAVFormatCodecs(container);
    // Without lists there is nothing to check against: the chosen video codec stays and the sound
    // is AAC.
    if (!lists)
        return true;
    const CodecLists codecs = readCodecLists(lists);
    if (codecs.video.isEmpty())
        return false;
    // The container's first video codec steps in for one it does not list. It goes into picture as
    // well as the settings, because recordVideo copies picture into the engine's options after
    // this call.
    if (!codecs.video.contains(picture.codec)) {
        picture.codec = RP_CodecType(codecs.video.first());
        parameters->setVideoOpt(picture.frameRate, picture.codec, picture.quality);
    }
    audio.codec = audioCodecFor(picture.codec, codecs);
    Log(kTag, 1, "record video use format of videoCodec:%d,  audioCodec:%d", int(picture.codec), audio.codec);
    return true;
}

struct WindowLists {
    WindowListOption option = WindowListOption_None;
    QList<int> includeIds;
    QList<int> excludeIds;
};

// The windows a recording takes in or leaves out. A single window's recording is of that window's
// size and shows no pointer.
WindowLists chooseWindows(RecordParameter* parameters, VideoOpt& video, MouseOpt& mouse)
{
    WindowLists lists;
    if (!parameters->isWindowRecord()) {
        lists.option = parameters->isExcludeFloatBar() ? WindowListOption_Exclude : WindowListOption_None;
        return lists;
    }
    const QList<int> windows = parameters->getWindowList();
    lists.option = WindowListOption(parameters->getWindowModle());
    switch (lists.option) {
    case WindowListOption_Single:
        if (!windows.isEmpty()) {
            // The window's size counts here, not its place, so its rectangle is moved to the
            // origin: (300,200)-(1100,800) becomes (0,0)-(800,600).
            const CRect window = GetWindowRect(quint32(windows.first()));
            video.window = CRect { 0.0, 0.0, window.right - window.left, window.bottom - window.top };
        }
        lists.includeIds = windows;
        mouse.recordCursor = false;
        break;
    case WindowListOption_Include:
        lists.includeIds = windows;
        break;
    case WindowListOption_Exclude:
        lists.excludeIds = windows;
        break;
    default:
        break;
    }
    return lists;
}

// Hands the engine the window lists, the program's webcam window taken in when it is recorded.
void passWindowLists(RecordParameter* parameters, WindowLists& lists)
{
    // The webcam window joins the caller's list and not just the engine's, so the include count
    // logged afterwards has it too. An id of 0 stands for no window.
    if (parameters->getCamerastream()) {
        const int cameraWindow = WindowListManger::instance()->getCameraWinId();
        if (cameraWindow != 0)
            lists.includeIds.append(cameraWindow);
    }
    // Both engine lists are emptied first, so that ids passed for an earlier recording do not stay
    // in this one.
    IncludeWindowClear();
    ExcludeWindowClear();
    for (int id : qAsConst(lists.includeIds))
        IncludeWindowAdd(quint32(id));
    for (int id : qAsConst(lists.excludeIds))
        ExcludeWindowAdd(quint32(id));
}

void logVideoRecording(
    const VideoOpt& video, const AudioOpt& audio, OutputVideoFileType container, const WindowLists& windows)
{
    Log(kTag, 1, "-----------record video info-----------");
    Log(kTag, 1, "video Rect(%f,%f, %f,%f) CodecType:%d FileFormat:%d", video.capture.left, video.capture.top,
        video.capture.right, video.capture.bottom, video.codec, int(container));
    Log(kTag, 1, "video Render:%d, Capture:%d, codetype:%d", int(audio.recordSystemSound), int(audio.recordMicrophone),
        audio.codec);
    Log(kTag, 1, "window Option type:%d", int(windows.option));
    Log(kTag, 1, "Include count:%d Exclude count:%d", windows.includeIds.size(), windows.excludeIds.size());
    Log(kTag, 1, "-----------show info end-----------");
}
} // namespace

// Sets a variable of this file and not a member, so a placer can be registered before the recorder
// object exists.
void ScreenRecorder::setWatermarkPlacer(WatermarkPlacer placer)
{
    s_watermarkPlacer = placer;
}

// The device is created before the engine opens, because scInitialize is given its address; it has
// to live until the engine is closed.
bool initScreencast()
{
    m_pDevice = std::make_unique<Device>();
    return scInitialize(m_pDevice.get()) == 0;
}

// The region tools and the recorder give up their engine objects while the engine is still open,
// then the engine closes. The device goes last, because the engine was given its address.
void uninitScreencast()
{
    ScreenRegion::release();
    ScreenRecorder::release();
    scUninitialize();
    m_pDevice.reset();
}

ScreenRecorder::ScreenRecorder()
    : m_private(std::make_unique<ScreenRecorderPrivate>())
    , m_canvasEvent(std::make_unique<ScreenCanvasEvent>(this))
{
}

// The recorders go before the canvas callback they were given.
ScreenRecorder::~ScreenRecorder() = default;

// Settles the folder in two rounds. chackTempFile tests the stored or default folder for writing
// and space; the loop then adds the product subfolder, creates it and tests it for writing, and a
// failure there goes back to the user through chackTempFile. An empty folder from either round
// ends in false.
bool ScreenRecorder::checkTempfilePath(QWidget* parent)
{
    m_parent = parent;
    QString folder = Settings::text(SettingsKeys::kTempFolder);
    if (folder.isEmpty())
        folder = Utils::getRecorderTmpRoot();
    folder = chackTempFile(folder);
    // The product subfolder is where the file really goes: it must exist and take files too.
    while (!folder.isEmpty()) {
        setTmpFilePath(folder);
        Utils::ensureExists(m_tmpFilePath);
        if (RyFileUtils::isFolderPathWritable(m_tmpFilePath))
            break;
        folder = chackTempFile(m_tmpFilePath);
    }
    if (folder.isEmpty())
        return false;
    // The name starts with a dot, which hides the file on Unix-like systems. The extension is
    // still missing, because the container is not settled until recordVideo.
    m_tmpFileStem = m_tmpFilePath + QStringLiteral("/.") + RyProductInfo::productNativeName("");
    m_tmpFilePath = m_tmpFileStem;
    return true;
}

// Calls showWarning, which calls back here with a newly chosen folder. The folder returned has
// therefore passed these tests or was accepted with "Continue"; an empty one means that the user
// gave up.
QString ScreenRecorder::chackTempFile(const QString& folder)
{
    Utils::ensureExists(folder);
    if (!RyFileUtils::isFolderPathWritable(folder))
        return showWarning(folder, QObject::tr("\"%1\" is not writable.").arg(folder), false);
    bool measured = false;
    const qint64 freeBytes = Utils::freeDiskSize(folder, measured);
    if (freeBytes < kMinTempSpaceBytes)
        return showWarning(folder, QObject::tr(kTooLittleSpaceMessage), false);
    if (freeBytes >= kGoodTempSpaceBytes)
        return folder;
    return showWarning(folder, QObject::tr(kLittleSpaceMessage), true);
}

// "Continue" and "Cancel" share one button role, so an answer other than Ok takes a single path:
// with offerContinue the folder is accepted as it is, without it the empty result stops the start.
QString ScreenRecorder::showWarning(const QString& folder, const QString& message, bool offerContinue)
{
    int result = QDialogButtonBox::NoButton;
    {
        // The inner block ends the box and the menu lock before the folder chooser opens.
        RyMessageBox box(m_parent);
        Utils::setTopWindowLevel(&box, false);
        box.addButton(QObject::tr("Change path"), QDialogButtonBox::Ok);
        box.addButton(offerContinue ? QObject::tr("Continue") : QObject::tr("Cancel"), QDialogButtonBox::Cancel);
        box.setDefaultButton(QDialogButtonBox::Ok);
        box.setMsgTitle(RyProductInfo::productName());
        box.setIcon(RyMessageBox::Warning);
        box.setWindowModality(Qt::WindowModal);
        box.setLabelInfo(message);
        box.adjustSize();
        // The status menu's Start would run this start again behind the box.
        const StatusMenuLock menuOff;
        result = box.exec();
    }
    if (result != QDialogButtonBox::Ok)
        return offerContinue ? folder : QString();
    // "Change path": the chosen folder is checked like any other, as often as the user changes it;
    // a cancelled chooser leaves the empty text, which is checked too and cannot be used.
    QString candidate;
    Utils::showNativeFileDialogGetDir(candidate, QObject::tr("Select Temporary Folder"), m_parent);
    return chackTempFile(RyFileUtils::makeOSLikePath(candidate));
}

// A folder that already has the subfolder in its path is kept, so a stored path read back at the
// next start is not nested a second time. recordVideo builds its file from m_tmpFileStem, which
// this leaves alone: a new folder counts for recordings once checkTempfilePath has run.
void ScreenRecorder::setTmpFilePath(const QString& folder)
{
    const QString subfolder = QString::fromLatin1(kProductSubfolder);
    m_tmpFilePath = folder.contains(subfolder) ? folder : folder + subfolder;
    Settings::set(SettingsKeys::kTempFolder, m_tmpFilePath);
}

QString ScreenRecorder::getNoChangeTmpFilePath() const
{
    return m_noChangeTmpFilePath.isEmpty() ? m_tmpFilePath : m_noChangeTmpFilePath;
}

// Settles the options step by step and hands them over in one scVideoRecord call. The old recorder
// is released first, so after a false result there is none, and start, pause and resume do
// nothing.
bool ScreenRecorder::recordVideo()
{
    m_private->releaseRecorders();
    if (m_tmpFileStem.isEmpty()) {
        Log(kTag, 2, "record video faild! no temporary file path");
        return false;
    }
    SetHEVC10BITEnabled(false);

    RecordParameter* parameters = RecordParameter::instance();
    // The portal hands over the whole screen and the window list sees only X11 clients: masks or a
    // window's place would give a black or wrong picture.
    if (parameters->isWindowRecord() && desktopsession::ScreenThroughPortal()) {
        Log(kTag, 2, "record video refused: window modes need an X11 session");
        return false;
    }
    PictureChoice picture = readPictureChoice(parameters);
    VideoOpt video;
    video.capture = QRect2RECT(picture.region);
    AudioOpt audio = readAudioOpt(parameters);
    MouseOpt mouse = takeMouseOpt(parameters, video.capture);

    const Container container = containerFor(parameters->usedVideoFmt());
    // GIF holds no sound, so both sources are switched off whatever the settings say.
    if (container.type == OutputVideo_GIF) {
        audio.recordSystemSound = false;
        audio.recordMicrophone = false;
    }
    // Built from the stem and not from the last path, so that a change from MP4 to MOV ends in
    // ".mov" and not in ".mp4.mov".
    m_tmpFilePath = m_tmpFileStem + QString::fromLatin1(container.extension);
    if (!chooseCodecs(parameters, container.type, picture, audio))
        return false;
    video.frameRate = picture.frameRate;
    video.codec = picture.codec;
    video.quality = picture.quality;
    // Stored without the dot.
    Utils::setFileSuffix(QString::fromLatin1(container.extension + 1));

    // Cleared before the recorder is created, since its notices come on other threads and a later
    // reset could wipe out a fresh error.
    m_private->m_errorCode = SRError_None;
    const bool showBoundary = parameters->isShowBoundary();
    WindowLists windows = chooseWindows(parameters, video, mouse);
    // The frames have the window's size for a single window and the region's otherwise. The size
    // is settled before the recorder is created, because the watermark is placed by it; getGifSize
    // uses it later.
    const CRect& frame = windows.option == WindowListOption_Single ? video.window : video.capture;
    m_captureSize = QSize(int(frame.right - frame.left), int(frame.bottom - frame.top));
    if (s_watermarkPlacer)
        s_watermarkPlacer(m_captureSize);
    passWindowLists(parameters, windows);
    logVideoRecording(video, audio, container.type, windows);

    Settings::set(SettingsKeys::kOutputVideo, m_tmpFilePath);

    Log(kTag, 2, "scVideoRecord");
    m_private->m_videoRecorder = scVideoRecord(
        m_private.get(), container.type, m_tmpFilePath, video, audio, mouse, showBoundary, windows.option);
    Log(kTag, 2, "scVideoRecord");
    if (!m_private->m_videoRecorder) {
        Log(kTag, 2, "record video faild!");
        RYGA::CEIP(QStringLiteral("recorderbehavior"), QStringLiteral("failed_recordinit"), 0, QString(), 0);
        return false;
    }
    return true;
}

// Unlike recordVideo it needs no file stem and leaves m_tmpFilePath as it was. Both recorders are
// released first here too, so at most one of the two exists at a time.
bool ScreenRecorder::recordAudio()
{
    m_private->releaseRecorders();
    Log(kTag, 2, "delete audio file!");
    RecordParameter* parameters = RecordParameter::instance();
    const bool systemSound = parameters->getSysAudioEnable();
    const bool microphone = parameters->getMicEnable();
    Log(kTag, 1, "Audio Render:%d, Capture:%d, Channel 2", int(systemSound), int(microphone));
    m_private->m_errorCode = SRError_None;
    // The engine keeps an audio recording in files of its own choosing.
    m_private->m_audioRecorder = scAudioRecord(m_private.get(), systemSound, microphone, QString());
    if (!m_private->m_audioRecorder) {
        Log(kTag, 2, "record audio faild!");
        return false;
    }
    return true;
}

// The canvas is fetched after the video recorder's start; until then m_canvas is null and isCanvas
// gives false. An audio recording has no canvas.
void ScreenRecorder::start()
{
    if (m_private->m_videoRecorder) {
        m_private->m_videoRecorder->start();
        m_private->m_canvas = m_private->m_videoRecorder->canvas(m_canvasEvent.get());
    } else if (m_private->m_audioRecorder) {
        m_private->m_audioRecorder->start();
    }
}

void ScreenRecorder::pause()
{
    if (m_private->m_videoRecorder)
        m_private->m_videoRecorder->pause();
    else if (m_private->m_audioRecorder)
        m_private->m_audioRecorder->pause();
}

void ScreenRecorder::resume()
{
    if (m_private->m_videoRecorder)
        m_private->m_videoRecorder->resume();
    else if (m_private->m_audioRecorder)
        m_private->m_audioRecorder->resume();
}

void ScreenRecorder::stop()
{
    // Noted before the release, which nulls the pointer. The file is looked for after the release,
    // because that is what completes it.
    const bool video = !m_private->m_videoRecorder.isNull();
    m_private->releaseRecorders();
    // The engine leaves no file for a recording that got no picture: the way
    // back after the stop must not offer a file that is not there.
    if (video && !QFileInfo::exists(m_tmpFilePath))
        Log(kTag, 2, "nothing was recorded: %s is not there", qUtf8Printable(m_tmpFilePath));
}

// Neither reading the code nor stop clears it, so it can still be asked for after the recording.
// The next recordVideo or recordAudio resets it shortly before creating its recorder.
bool ScreenRecorder::recordError(int& code)
{
    code = m_private->m_errorCode;
    return code != SRError_None;
}

QString ScreenRecorder::snapshot()
{
    if (!m_private->m_videoRecorder)
        return QString();
    const QString stamp = Clock::now().toString(QStringLiteral("yy-MM-dd_hh-mm-ss"));
    QString path = Utils::getSnapshotPath();
    // The stamp counts whole seconds, so further pictures within one second get a number: after
    // Snapshot_X come Snapshot_X(1) and Snapshot_X(2). A new second starts again without one.
    if (stamp == m_lastSnapshotStamp) {
        ++m_sameSecondSnapshots;
        path += QStringLiteral("/Snapshot_%1(%2)").arg(stamp).arg(m_sameSecondSnapshots);
    } else {
        m_sameSecondSnapshots = 0;
        m_lastSnapshotStamp = stamp;
        path += QStringLiteral("/Snapshot_%1").arg(stamp);
    }
    const StillFormat format = stillFormatFor(RecordParameter::instance()->usedImgFmt());
    path += QString::fromLatin1(format.extension);
    m_private->m_videoRecorder->stillPicture(path, format.type);
    // The file on disk decides the result: if the engine wrote none, the caller gets an empty
    // path.
    return QFileInfo::exists(path) ? path : QString();
}

qint64 ScreenRecorder::getGifSize()
{
    if (!m_private->m_videoRecorder)
        return 0;
    // The frames' own size: the stored region may be empty, and a window recording has another size.
    const qint64 area = qint64(m_captureSize.width()) * m_captureSize.height();
    if (area <= 0)
        return 0;
    const qint64 frames = m_private->m_videoRecorder->size();
    // The estimate takes one byte for each pixel of a frame. Dividing the limit instead of
    // multiplying first keeps the test clear of overflow. At 1920x1080 the area is 2073600 and the
    // whole quotient 776, so 775 frames give 1607040000 bytes and 776 give -1. An area above the
    // limit gives quotient 0 and so -1 from the start.
    if (frames >= kGifLimitBytes / area)
        return -1;
    return area * frames;
}

qint64 ScreenRecorder::getAudioTempFileSize()
{
    return m_private->m_audioRecorder ? m_private->m_audioRecorder->size() : 0;
}

// Sets number, pen, colours and font before start(shape), so that the drawing begins with them.
// The pen size carries the font size for text and the line width for other shapes.
void ScreenRecorder::onStartCanvs(
    int shape, int fontSize, int lineWidth, QColor color, QColor fill, QString fontName, int calloutNumber)
{
    CScreenCanvasObject* canvas = m_private->m_canvas;
    if (!isCanvas())
        return;
    const double penSize = shape == Canvas_Text ? fontSize : lineWidth;
    if (shape == Canvas_Number) {
        // A callout is a filled disc with the number written in the drawing colour.
        canvas->setNumber(calloutNumber);
        canvas->setPenSize(penSize);
        canvas->setColor(qColor2ColorRef(fill));
        canvas->setBackgroundColor(qColor2ColorRef(color));
    } else {
        QColor translucentFill = fill;
        // Replaces the alpha the caller gave, on a copy: 0x64 is 100 of 255, about 39 percent
        // opaque.
        translucentFill.setAlpha(kCanvasFillAlpha);
        canvas->setPenSize(penSize);
        canvas->setColor(qColor2ColorRef(color));
        canvas->setBackgroundColor(qColor2ColorRef(translucentFill));
    }
    canvas->setFontFamily(fontName);
    canvas->start(shape);
}

void ScreenRecorder::onStopCanvs()
{
    if (isCanvas())
        m_private->m_canvas->stop();
}

void ScreenRecorder::onRedo()
{
    if (isCanvas())
        m_private->m_canvas->redo();
}

void ScreenRecorder::onUndo()
{
    if (isCanvas())
        m_private->m_canvas->undo();
}

void ScreenRecorder::onClear()
{
    if (isCanvas())
        m_private->m_canvas->clear();
}

// Both tests are needed: m_canvas is null before start and after a release, and it belongs to the
// video recorder, so it may be used only while that lives.
bool ScreenRecorder::isCanvas() const
{
    return m_private->m_videoRecorder && m_private->m_canvas;
}

void ScreenRecorder::setUndoRedoEnabled(bool canUndo, bool canRedo)
{
    m_canUndo = canUndo;
    m_canRedo = canRedo;
}

// Adds to the engine's list without clearing it, unlike passWindowLists, so windows already taken
// in stay. The next recordVideo that gets as far as passWindowLists empties the list and decides
// anew.
void ScreenRecorder::addCameraRecWindow()
{
    const int cameraWindow = WindowListManger::instance()->getCameraWinId();
    if (cameraWindow != 0)
        IncludeWindowAdd(quint32(cameraWindow));
}
