#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <cstddef>

// Value types shared by the program and the recording engine.

// A rectangle in physical pixels of the X screen. right and bottom are exclusive:
// a 1920 x 1080 display is (0, 0, 1920, 1080).
struct CRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

inline bool operator==(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool operator!=(const CRect& a, const CRect& b)
{
    return !(a == b);
}

// A colour as the engine takes it: alpha << 24 | red << 16 | green << 8 | blue.
using ColorRef = quint32;

constexpr ColorRef MakeColorRef(int alpha, int red, int green, int blue)
{
    return (ColorRef(alpha & 0xff) << 24) | (ColorRef(red & 0xff) << 16) | (ColorRef(green & 0xff) << 8)
        | ColorRef(blue & 0xff);
}

constexpr int ColorRefAlpha(ColorRef color)
{
    return int((color >> 24) & 0xff);
}

constexpr int ColorRefRed(ColorRef color)
{
    return int((color >> 16) & 0xff);
}

constexpr int ColorRefGreen(ColorRef color)
{
    return int((color >> 8) & 0xff);
}

constexpr int ColorRefBlue(ColorRef color)
{
    return int(color & 0xff);
}

// The failure of a running recording, reported through CRecoderCallback::OnError.
using SRErrorCode = int;
enum : SRErrorCode {
    SRError_None = 0,
    SRError_Unknown = 1,
    SRError_WriteFile = 2,
    SRError_WindowResized = 3,
    SRError_WindowClosed = 4,
    SRError_Microphone = 5,
    SRError_VirtualDriverStream = 6,
    SRError_VirtualDriverIO = 7,
    SRError_AudioHardwareNotRunning = 8,
    SRError_AudioHardware = 9,
};

// Container of a screen recording (scVideoRecord, GetAVFormatCodecs) and of a
// player export.
enum OutputVideoFileType {
    OutputVideo_MP4 = 0,
    OutputVideo_MOV = 1,
    OutputVideo_M4V = 2,
    OutputVideo_GIF = 3,
};

// Target of an audio conversion (scAudioConvert).
enum OutputAudioFileType {
    OutputAudio_M4A = 0,
    OutputAudio_CAF = 1,
    OutputAudio_MP3 = 2,
    OutputAudio_OGG = 3,
    OutputAudio_OPUS = 4,
    OutputAudio_FLAC = 5,
    OutputAudio_WMA = 6,
    OutputAudio_WAV = 7,
};

// Audio codec numbers of the second list of GetAVFormatCodecs and of AudioOpt::codec.
// Video codec numbers are RP_CodecType values (RecordEnums.h).
enum AudioCodecType {
    AudioCodec_AAC = 1,
    AudioCodec_PCM16 = 2, // linear PCM, 16-bit: goes with ProRes 422
    AudioCodec_PCM24 = 3, // linear PCM, 24-bit: goes with ProRes 4444
};

// Picture type of a still picture or a saved screenshot.
enum ImageFileType {
    ImageFile_PNG = 0,
    ImageFile_JPG = 1,
    ImageFile_BMP = 2,
    ImageFile_GIF = 3,
    ImageFile_TIFF = 4,
    ImageFile_JPG2 = 5, // a second JPEG entry of the program's format table; written as JPEG
};

// Which windows a recording or a composited preview takes.
enum WindowListOption {
    WindowListOption_None = 0, // the whole capture rectangle
    WindowListOption_Single = 1, // the first included window alone
    WindowListOption_Exclude = 2, // everything but the excluded windows
    WindowListOption_Include = 3, // the included windows only
};

// The drawing tools of the palette and the canvases that draw them (CScreenCanvasObject::start).
// 9 is not a tool.
enum CanvasShapes {
    Canvas_None = 0, // drawing stopped
    Canvas_Rect = 1,
    Canvas_Ellipse = 2,
    Canvas_Arrow = 3,
    Canvas_Brush = 4, // free hand
    Canvas_Line = 5,
    Canvas_Number = 6, // numbered callout
    Canvas_Text = 7,
    Canvas_Eraser = 8,
    Canvas_Blur = 10, // blur brush
    Canvas_BoxBlur = 11, // blur by dragging a box
};

// Kinds of window enumeration (scFindWindow).
enum WindowFindKind {
    WindowFind_Recordable = 1, // other programs' normal windows on screen
    WindowFind_AllTopLevel = 4, // every top-level window, also tool and utility windows
    WindowFind_SingleWindow = 8, // windows that can be recorded alone
};

// How the recording follows the mouse (MouseOpt::mouseMethod).
enum MouseMethod {
    MouseMethod_None = 0,
    MouseMethod_Fixed = 1, // a fixed box around the mouse, or a region the user may move
    MouseMethod_Follow = 2,
};

// State of a player's media (CAVPlayerCallback::OnStatueChanged).
enum AVPlayerItemStatus {
    AVPlayerItemStatus_Unknown = 0,
    AVPlayerItemStatus_ReadyToPlay = 1,
    AVPlayerItemStatus_Failed = 2,
};

// Controls a video player shows over its picture.
enum contralsStyle {
    contralsStyle_None = 0,
    contralsStyle_Minimal = 1,
    contralsStyle_Trimming = 2, // play, seek and the trimming handles
};

// Options of a screen recording. The layouts are fixed (offsets checked below).
struct VideoOpt {
    CRect capture; // the captured rectangle, in the selected display's coordinates
    CRect window; // (0, 0, width, height) of the window in a single-window recording, else zero
    qint32 frameRate = 0;
    qint32 codec = 0; // RP_CodecType
    qint32 quality = 0; // RP_CodecQuality
    qint32 reserved = 0;
};

struct AudioOpt {
    bool recordSystemSound = false;
    bool recordMicrophone = false;
    qint32 codec = 0; // AudioCodecType
    qint32 quality = 0; // RP_CodecQuality
    // Milliseconds the system sound is shifted later, less the program's fixed base of 85 ms
    // (sound here carries its capture time, so only the user's part shifts it).
    qint32 speakerDelay = 0;
    qint32 reserved = 0;
};

struct MouseOpt {
    bool recordCursor = false;
    bool indicateCursor = false;
    qint32 clickEffect = 0; // 0 none; 1 and 2 the two click effects
    qint32 mouseMethod = MouseMethod_None;
    qint32 movableRegion = 0; // 1: the user may move the region while recording
};

static_assert(sizeof(CRect) == 32, "CRect is four doubles");
static_assert(sizeof(VideoOpt) == 80 && offsetof(VideoOpt, frameRate) == 64 && offsetof(VideoOpt, quality) == 72,
    "VideoOpt layout");
static_assert(sizeof(AudioOpt) == 20 && offsetof(AudioOpt, codec) == 4 && offsetof(AudioOpt, speakerDelay) == 12,
    "AudioOpt layout");
static_assert(sizeof(MouseOpt) == 16 && offsetof(MouseOpt, clickEffect) == 4 && offsetof(MouseOpt, movableRegion) == 12,
    "MouseOpt layout");

// One display. bounds are in X screen pixels; scaleFactor is 1.0 on a standard display.
struct DisplayInfo {
    QString name;
    CRect bounds;
    double scaleFactor = 1.0;
};

// An audio device or a camera.
struct DeviceInfo {
    QString name;
    QString uniqueId;
};

// One entry of a window enumeration.
struct WindowItem {
    quint32 id = 0; // the X11 window id every window function takes
    QString windowName;
    QString ownerName; // the application
    int processId = 0;
    int desktop = 0;
};

// Facts of a media file; all zero when the file cannot be read.
struct MediaFileInfo {
    double duration = 0.0; // seconds
    bool hasVideo = false;
    int width = 0;
    int height = 0;
};

// Facts of a GIF file; all zero when the file cannot be read.
struct GifFileInfo {
    double duration = 0.0; // seconds
    int width = 0;
    int height = 0;
};

// So that signals and test logs can carry them in a QVariant.
Q_DECLARE_METATYPE(CRect)
Q_DECLARE_METATYPE(VideoOpt)
Q_DECLARE_METATYPE(AudioOpt)
Q_DECLARE_METATYPE(MouseOpt)
Q_DECLARE_METATYPE(DisplayInfo)
Q_DECLARE_METATYPE(DeviceInfo)
Q_DECLARE_METATYPE(WindowItem)
Q_DECLARE_METATYPE(MediaFileInfo)
Q_DECLARE_METATYPE(GifFileInfo)
