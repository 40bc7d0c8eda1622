#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineObjects.h"
#include "engine/EngineTypes.h"

#include <QString>

#include <optional>

class QWidget;

// The recording engine's free functions. Factories return a null CBasePtr on
// failure. Unless a comment says otherwise they are called on the UI thread.

extern "C++" {

// Life cycle. scInitialize once before any other call (0 = success); the notifier
// stays the caller's and must outlive scUninitialize. Nothing of the engine runs
// before scInitialize or after scUninitialize, and a new scInitialize starts with
// the engine's settings and display choice as they are at first.
// Without an open engine every call fails and logs: factories return null,
// queries their empty answer (0, none, an empty string or rectangle, "denied"),
// conversions the rectangle unchanged, and setters change nothing. These need no
// open engine: GetAVFormatCodecs, GetDisplayCount, GetDisplayInfo,
// ConvertDisplayRectToScreen, the sound devices and CheckVirtualAudioDriver (each
// then asks the sound server on a connection of its own), the permissions, the
// file facts and the audio recording's temporary files.
int scInitialize(CDeviceNotifies* notifies);
void scUninitialize();

// Recording.
// fileType is an OutputVideoFileType; the file at path is complete once the
// recorder has been released.
CBasePtr<CScreenRecoderObject> scVideoRecord(CRecoderCallback* callback, int fileType, const QString& path,
    VideoOpt video, AudioOpt audio, MouseOpt mouse, bool showBoundary, WindowListOption windowOption);
// An empty path lets the engine keep the recording in its own temporary files
// (GetAudioRecordDuration, CreateAudioPlayer, scAudioConvert read them).
CBasePtr<CAudioRecoderObject> scAudioRecord(
    CRecoderCallback* callback, bool systemSound, bool microphone, const QString& path);
void SetHEVC10BITEnabled(bool enabled);
void SetMouseHighLightColor(ColorRef color);
void SetMouseNormalColor(ColorRef color);
// Codecs the engine can write into an OutputVideoFileType: two lists, each ended
// by 0, one after the other: the video codecs (RP_CodecType), then the audio codecs
// (AudioCodecType). Null for an unknown type. The lists live as long as the process.
const int* GetAVFormatCodecs(int fileType);
// The windows a window recording or a composited preview includes or excludes.
void IncludeWindowClear();
void IncludeWindowAdd(quint32 windowId);
void ExcludeWindowClear();
void ExcludeWindowAdd(quint32 windowId);
// The picture burned into the next screen recording, at (x, y, width, height) in
// frame pixels; an empty path switches it off.
void SetWatermark(const QString& path, int x, int y, int width, int height);

// Region box, capture overlay and coordinates of the selected display.
// keepRatio keeps the box at ratioWidth : ratioHeight while the user resizes it.
CBasePtr<CScreenCropBoxObject> scShowScreenCropBox(
    CScreenCropCallback* callback, CRect rect, bool keepRatio, int ratioWidth, int ratioHeight);
CBasePtr<CImageCaptureObject> CreateImageCapture(CImageCaptureCallback* callback);
// The zoom tip of the capture overlay; its four %d are width, height, left and top.
void SetZoomTipsFormat(const QString& format);
CRect ConvertCurrentScreenRectToDisplay(CRect screenRect);
CRect ConvertCurrentDisplayRectToScreen(CRect displayRect);
CRect ConvertDisplayRectToScreen(int displayIndex, CRect displayRect);

// Displays.
int GetDisplayCount();
std::optional<DisplayInfo> GetDisplayInfo(int index);
// Records, selects and converts on this display from now on.
void UseDisplay(int index);
int GetSelectedDisplayWidth();
int GetSelectedDisplayHeight();

// Audio devices.
int GetAudioRenderDeviceCount();
std::optional<DeviceInfo> GetAudioRenderDeviceInfo(int index);
int GetAudioCaptureDeviceCount();
std::optional<DeviceInfo> GetAudioCaptureDeviceInfo(int index);
QString GetAudioCaptureDefaultDevice(); // its unique id
int GetAudioCaptureDeviceStatus(); // 0 = a usable input device exists

// Permissions: 0 not determined (a first request was just raised), 1 denied, 2 granted.
int RequestPermissionCamera();
int RequestPermissionMicrophone();
int RequestPermissionMouseEvent();
int RequestPermissionScreenCapture();

// The system-sound source. CheckVirtualAudioDriver is 0 when it is present.
int CheckVirtualAudioDriver();
QString GetVirtualAudioDriverName();
void SetVirtualAudioDriverName(const QString& name);

// Windows.
CBasePtr<CWindowListObject> scFindWindow(int kind); // kind: a WindowFindKind
CRect GetWindowRect(quint32 windowId); // an empty rectangle for an unknown window
bool IsWindowVisible(quint32 windowId);
CBasePtr<CWindowCompositedImageObject> scCreateWindowCompositedImage(QWidget* view);
// Whether a recording that leaves windows out shows what lies beneath them (a compositing manager
// keeps the pictures of covered windows); false: their rectangles are black.
bool LeftOutWindowsShowDesktop();

// The countdown picture.
CBasePtr<CPictureObject> ShowPictureOnScreen(const QString& path);

// File facts and free space.
MediaFileInfo GetMediaFileInfo(const QString& path);
GifFileInfo GetGIFFileInfo(const QString& path);
qint64 GetFileSize(const QString& path); // -1 when the file cannot be read
qint64 GetFileSystemFreeSize(const QString& path); // bytes free to the user; -1 on failure
double GetAudioRecordDuration(); // seconds held in the audio recording's temporary files
bool RestoreAudioRecordTempFiles();
void DeleteAudioRecordTempFiles();

// Colours of the region box and of the recording frame.
void SetBoxColor(ColorRef line, ColorRef second);
void SetBoxCornerColor(ColorRef corner);
void SetRecordBox(ColorRef line, ColorRef second);
void SetPauseBox(ColorRef line, ColorRef second);

// Cameras.
int GetCameraDeviceCount();
std::optional<DeviceInfo> GetCameraDevice(int index);
QString GetCameraDefaultDevice(); // its unique id
// Opens the camera into view for a live preview; recordMode is true for the webcam
// recorder window. reserved is passed as null.
CBasePtr<CCameraObject> OpenCamera(
    CCameraCallback* callback, QWidget* view, const QString& uniqueId, bool recordMode, void* reserved = nullptr);

// Playback, trimming, export and audio conversion.
CBasePtr<CAVPlayerObject> CreateAVPlayer(CAVPlayerCallback* callback, const QString& path, QWidget* view);
CBasePtr<CAudioPlayerObject> CreateAudioPlayer(CAVPlayerCallback* callback, QWidget* view);
// fileType is an OutputAudioFileType, quality an RP_CodecQuality.
CBasePtr<CAudioConvertObject> scAudioConvert(
    CAudioConvertCallback* callback, const QString& path, int fileType, int quality);

} // extern "C++"
