#pragma once

#include <optional>

// Enumerations shared by the program and the engine. All are stored and passed as int.

// The enumerator with this value among first to last (an enum without gaps), or none: an int
// from outside (settings, a task) that names no enumerator cannot be held by the enum at all.
template <typename Enum> constexpr std::optional<Enum> enumFromInt(int value, Enum first, Enum last)
{
    if (value < int(first) || value > int(last))
        return std::nullopt;
    return Enum(value);
}

// Output format, stored under "VideoFormat", "AudioFormat" and "ImageFormat".
enum RP_Format {
    RP_MP4 = 0,
    RP_MOV = 1,
    RP_M4V = 2,
    RP_GIF = 3,
    RP_M4A = 4,
    RP_CAF = 5,
    RP_WAV = 6,
    RP_MP3 = 7,
    RP_OGG = 8,
    RP_OPUS = 9,
    RP_FLAC = 10,
    RP_WMA = 11,
    RP_PNG = 12,
    RP_JPG = 13,
    RP_BMP = 14,
    RP_TIFF = 15,
    RP_JPEG = 16, // the second JPEG entry of the image formats
    RP_NoVideoFormat = 17, // stored when MOV cannot be written; recorded as MP4
};

enum RP_CodecType {
    RP_H264 = 1,
    RP_HEVC = 2,
    RP_ProRes422 = 3,
    RP_ProRes4444 = 4,
    RP_GIFCodec = 5,
};

// Video and audio quality alike.
enum RP_CodecQuality {
    RP_Quality_Lowest = 1,
    RP_Quality_Low = 2,
    RP_Quality_Middle = 3,
    RP_Quality_High = 4,
    RP_Quality_Highest = 5,
    RP_Quality_Lossless = 6,
};

enum Privacy_Setting {
    Privacy_Camera = 0,
    Privacy_Microphone = 1,
    Privacy_ScreenCapture = 2,
    Privacy_Accessibility = 3,
};

// The global hotkeys, carried by SignalsTransfer::hotKeyPressed(int).
enum RP_HotKey {
    HotKey_PauseResume = 0,
    HotKey_StartStop = 1,
    HotKey_Snapshot = 2,
    HotKey_WebCam = 3,
    HotKey_Float = 4,
};

// What happens when a timed or scheduled recording ends.
enum RecStopEvent {
    RecStop_Nothing = 0,
    RecStop_ShutDown = 1,
    RecStop_Sleep = 2,
    RecStop_Exit = 3,
};

// The icon of the common message box.
enum MsgType {
    MsgType_Info = 0,
    MsgType_Warning = 1,
    MsgType_Other = 2,
    MsgType_Question = 3,
};

// The button set of the common message box.
enum MsgButton {
    MsgButton_Ok = 0,
    MsgButton_Default = 1,
    MsgButton_OkCancel = 2,
    MsgButton_YesNoCancel = 3,
};
