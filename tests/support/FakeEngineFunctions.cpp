// The engine's free functions, answered by FakeEngine.

#include "FakeEngine.h"
#include "FakeEngineObjects.h"

#include <QWidget>

#include <optional>
#include <utility>

namespace {

// Both this file and the test reach the same FakeEngine through instance(), so what a test scripts
// beforehand is what the functions below answer from.
FakeEngine& engine()
{
    return FakeEngine::instance();
}

// Callers store the callback and record the call before they come here, so a factory that is set
// to fail still shows up in the log and still replaces the callback. The factory name has to be
// the same text the test gives to setFactoryFails().
template <class Fake, class Interface, class... Args> CBasePtr<Interface> make(const QString& factory, Args&&... args)
{
    // Checked before the new, so a failing factory runs no constructor and liveObjects() does not
    // go up.
    if (engine().factoryFails(factory))
        return nullptr;
    // CBasePtr takes the raw object; the fakes made here keep their destructors private and end
    // through their own release().
    return CBasePtr<Interface>(new Fake(std::forward<Args>(args)...));
}

// The cast comes before the wrapping so that the variant holds a QObject* whatever the widget's
// class, and a test reads it back as that type. A null view stays a null pointer.
QVariant widgetArg(QWidget* view)
{
    return QVariant::fromValue(static_cast<QObject*>(view));
}

// The bounds test comes first because QList::at() must not be given a bad index. With two items, 0
// and 1 give an item, while -1 and 2 give nullopt, as does any index on an empty list.
template <class T> std::optional<T> itemAt(const QList<T>& items, int index)
{
    if (index < 0 || index >= items.size())
        return std::nullopt;
    return items.at(index);
}

// Adds the same offset to opposite edges, so the size is kept: left 10 and right 110 moved by dx
// 1920 become 1930 and 2030, still 100 wide.
CRect translated(CRect rect, double dx, double dy)
{
    return CRect { rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy };
}

// Reads the list straight from FakeEngine instead of calling GetDisplayInfo(), which would put an
// extra entry in the call log. An index without a display gives a default CRect.
CRect displayBounds(int index)
{
    const std::optional<DisplayInfo> display = itemAt(engine().displays(), index);
    return display ? display->bounds : CRect();
}

// A scripted rectangle, or the arithmetic of the real engine.
CRect convert(const QString& name, const QVariantList& args, CRect computed)
{
    // The same name and arguments go to the log and to the lookup, so a script for one rectangle
    // matches what the log shows. The caller has already worked out computed; it is dropped when a
    // scripted answer exists.
    engine().record(name, args);
    return engine().result<CRect>(name, args, computed);
}

} // namespace

// The pointer is stored before the call is logged, so whoever sees the call in the log can already
// fetch the callback. It stays stored when the scripted answer is not 0.
int scInitialize(CDeviceNotifies* notifies)
{
    engine().updateCallbacks([&](FakeEngine::Callbacks& c) { c.deviceNotifies = notifies; });
    engine().record("scInitialize");
    return engine().result<int>("scInitialize", {});
}

// Leaves deviceNotifies as it is, so a test can still fetch the pointer afterwards; the next
// scInitialize() or reset() replaces it.
void scUninitialize()
{
    engine().record("scUninitialize");
}

// Positions in the logged arguments follow the parameters without the callback: path is at 1,
// showBoundary at 5 and windowOption at 6. The option structs are wrapped with fromValue and the
// window option is logged as a plain int, so tests must read them back as those types.
CBasePtr<CScreenRecoderObject> scVideoRecord(CRecoderCallback* callback, int fileType, const QString& path,
    VideoOpt video, AudioOpt audio, MouseOpt mouse, bool showBoundary, WindowListOption windowOption)
{
    engine().updateCallbacks([&](FakeEngine::Callbacks& c) { c.recoder = callback; });
    engine().record("scVideoRecord",
        { fileType, path, QVariant::fromValue(video), QVariant::fromValue(audio), QVariant::fromValue(mouse),
            showBoundary, int(windowOption) });
    return make<FakeScreenRecoderObject, CScreenRecoderObject>("scVideoRecord");
}

// Shares the recoder slot with scVideoRecord(), so after both calls callbacks().recoder is the one
// passed last.
CBasePtr<CAudioRecoderObject> scAudioRecord(
    CRecoderCallback* callback, bool systemSound, bool microphone, const QString& path)
{
    engine().updateCallbacks([&](FakeEngine::Callbacks& c) { c.recoder = callback; });
    engine().record("scAudioRecord", { systemSound, microphone, path });
    return make<FakeAudioRecoderObject, CAudioRecoderObject>("scAudioRecord");
}

// Like the other setters here that return nothing and only record, it changes no later answer; a
// test checks it through the log.
void SetHEVC10BITEnabled(bool enabled)
{
    engine().record("SetHEVC10BITEnabled", { enabled });
}

void SetMouseHighLightColor(ColorRef color)
{
    engine().record("SetMouseHighLightColor", { color });
}

void SetMouseNormalColor(ColorRef color)
{
    engine().record("SetMouseNormalColor", { color });
}

// Answers from codecs() and not from result(), so the lists are scripted with setCodecs() and not
// with setResult().
const int* GetAVFormatCodecs(int fileType)
{
    engine().record("GetAVFormatCodecs", { fileType });
    return engine().codecs(fileType);
}

// No set of windows is kept for the include and exclude calls. Whether a clear came before the
// adds can be seen only from the order in the log.
void IncludeWindowClear()
{
    engine().record("IncludeWindowClear");
}

void IncludeWindowAdd(quint32 windowId)
{
    engine().record("IncludeWindowAdd", { windowId });
}

void ExcludeWindowClear()
{
    engine().record("ExcludeWindowClear");
}

void ExcludeWindowAdd(quint32 windowId)
{
    engine().record("ExcludeWindowAdd", { windowId });
}

void SetWatermark(const QString& path, int x, int y, int width, int height)
{
    engine().record("SetWatermark", { path, x, y, width, height });
}

// The box is not told about the rectangle or the ratio; they exist only in the log, with the
// rectangle at position 0.
CBasePtr<CScreenCropBoxObject> scShowScreenCropBox(
    CScreenCropCallback* callback, CRect rect, bool keepRatio, int ratioWidth, int ratioHeight)
{
    engine().updateCallbacks([&](FakeEngine::Callbacks& c) { c.crop = callback; });
    engine().record("scShowScreenCropBox", { QVariant::fromValue(rect), keepRatio, ratioWidth, ratioHeight });
    return make<FakeScreenCropBoxObject, CScreenCropBoxObject>("scShowScreenCropBox");
}

CBasePtr<CImageCaptureObject> CreateImageCapture(CImageCaptureCallback* callback)
{
    engine().updateCallbacks([&](FakeEngine::Callbacks& c) { c.imageCapture = callback; });
    engine().record("CreateImageCapture");
    return make<FakeImageCaptureObject, CImageCaptureObject>("CreateImageCapture");
}

void SetZoomTipsFormat(const QString& format)
{
    engine().record("SetZoomTipsFormat", { format });
}

// Subtracts the origin of the selected display. With a display whose left is 1920 and top is 0, a
// screen rectangle from 2020 to 2120 becomes 100 to 200 on that display.
CRect ConvertCurrentScreenRectToDisplay(CRect screenRect)
{
    const CRect bounds = displayBounds(engine().selectedDisplay());
    return convert("ConvertCurrentScreenRectToDisplay", { QVariant::fromValue(screenRect) },
        translated(screenRect, -bounds.left, -bounds.top));
}

// The inverse of ConvertCurrentScreenRectToDisplay(): with the display's left at 1920, 100 to 200
// goes back to 2020 to 2120. Each direction is scripted under its own name, so scripting one
// leaves the other computed.
CRect ConvertCurrentDisplayRectToScreen(CRect displayRect)
{
    const CRect bounds = displayBounds(engine().selectedDisplay());
    return convert("ConvertCurrentDisplayRectToScreen", { QVariant::fromValue(displayRect) },
        translated(displayRect, bounds.left, bounds.top));
}

// Uses the display it is given and leaves the selected one alone. The index is the first argument,
// so setResultFor() can script a single display.
CRect ConvertDisplayRectToScreen(int displayIndex, CRect displayRect)
{
    const CRect bounds = displayBounds(displayIndex);
    return convert("ConvertDisplayRectToScreen", { displayIndex, QVariant::fromValue(displayRect) },
        translated(displayRect, bounds.left, bounds.top));
}

// Counted from the list set with setDisplays(), not from result(), so the count and
// GetDisplayInfo() cannot disagree. The audio and camera device counts work the same way.
int GetDisplayCount()
{
    engine().record("GetDisplayCount");
    return engine().displays().size();
}

std::optional<DisplayInfo> GetDisplayInfo(int index)
{
    engine().record("GetDisplayInfo", { index });
    return itemAt(engine().displays(), index);
}

// The index is not compared with the display list here. If it has no display, displayBounds()
// falls back to a default CRect and the conversions use that as origin.
void UseDisplay(int index)
{
    engine().record("UseDisplay", { index });
    engine().setSelectedDisplay(index);
}

// Derived from the bounds unless scripted: left 1920 and right 3840 give 1920. The cast cuts off a
// fraction, so a width of 100.5 is reported as 100.
int GetSelectedDisplayWidth()
{
    engine().record("GetSelectedDisplayWidth");
    const CRect bounds = displayBounds(engine().selectedDisplay());
    return engine().result<int>("GetSelectedDisplayWidth", {}, int(bounds.right - bounds.left));
}

int GetSelectedDisplayHeight()
{
    engine().record("GetSelectedDisplayHeight");
    const CRect bounds = displayBounds(engine().selectedDisplay());
    return engine().result<int>("GetSelectedDisplayHeight", {}, int(bounds.bottom - bounds.top));
}

int GetAudioRenderDeviceCount()
{
    engine().record("GetAudioRenderDeviceCount");
    return engine().audioRenderDevices().size();
}

std::optional<DeviceInfo> GetAudioRenderDeviceInfo(int index)
{
    engine().record("GetAudioRenderDeviceInfo", { index });
    return itemAt(engine().audioRenderDevices(), index);
}

int GetAudioCaptureDeviceCount()
{
    engine().record("GetAudioCaptureDeviceCount");
    return engine().audioCaptureDevices().size();
}

std::optional<DeviceInfo> GetAudioCaptureDeviceInfo(int index)
{
    engine().record("GetAudioCaptureDeviceInfo", { index });
    return itemAt(engine().audioCaptureDevices(), index);
}

// Scripted on its own and not taken from the capture device list, so a test that needs the default
// to be one of the listed devices has to set both to match.
QString GetAudioCaptureDefaultDevice()
{
    engine().record("GetAudioCaptureDefaultDevice");
    return engine().result<QString>("GetAudioCaptureDefaultDevice", {});
}

int GetAudioCaptureDeviceStatus()
{
    engine().record("GetAudioCaptureDeviceStatus");
    return engine().result<int>("GetAudioCaptureDeviceStatus", {});
}

int RequestPermissionCamera()
{
    engine().record("RequestPermissionCamera");
    return engine().result<int>("RequestPermissionCamera", {});
}

int RequestPermissionMicrophone()
{
    engine().record("RequestPermissionMicrophone");
    return engine().result<int>("RequestPermissionMicrophone", {});
}

int RequestPermissionMouseEvent()
{
    engine().record("RequestPermissionMouseEvent");
    return engine().result<int>("RequestPermissionMouseEvent", {});
}

int RequestPermissionScreenCapture()
{
    engine().record("RequestPermissionScreenCapture");
    return engine().result<int>("RequestPermissionScreenCapture", {});
}

int CheckVirtualAudioDriver()
{
    engine().record("CheckVirtualAudioDriver");
    return engine().result<int>("CheckVirtualAudioDriver", {});
}

QString GetVirtualAudioDriverName()
{
    engine().record("GetVirtualAudioDriverName");
    return engine().result<QString>("GetVirtualAudioDriverName", {});
}

// Overwrites an answer the test scripted earlier for the getter, so after this call
// GetVirtualAudioDriverName() returns the name passed here.
void SetVirtualAudioDriverName(const QString& name)
{
    engine().record("SetVirtualAudioDriverName", { name });
    // The engine keeps the name it was given.
    engine().setResult("GetVirtualAudioDriverName", name);
}

// The fake list takes a copy of the windows at this moment. A later setWindows() shows up only in
// the next scFindWindow() call.
CBasePtr<CWindowListObject> scFindWindow(int kind)
{
    engine().record("scFindWindow", { kind });
    return make<FakeWindowListObject, CWindowListObject>("scFindWindow", engine().windows(kind));
}

// The window id is the first argument of the lookup, so setResultFor() can give one window its own
// rectangle while setResult() covers the rest. IsWindowVisible() follows the same pattern.
CRect GetWindowRect(quint32 windowId)
{
    engine().record("GetWindowRect", { windowId });
    return engine().result<CRect>("GetWindowRect", { windowId });
}

bool IsWindowVisible(quint32 windowId)
{
    engine().record("IsWindowVisible", { windowId });
    return engine().result<bool>("IsWindowVisible", { windowId });
}

CBasePtr<CWindowCompositedImageObject> scCreateWindowCompositedImage(QWidget* view)
{
    engine().record("scCreateWindowCompositedImage", { widgetArg(view) });
    return make<FakeWindowCompositedImageObject, CWindowCompositedImageObject>("scCreateWindowCompositedImage");
}

bool LeftOutWindowsShowDesktop()
{
    engine().record("LeftOutWindowsShowDesktop");
    return engine().result<bool>("LeftOutWindowsShowDesktop", {});
}

CBasePtr<CPictureObject> ShowPictureOnScreen(const QString& path)
{
    engine().record("ShowPictureOnScreen", { path });
    return make<FakePictureObject, CPictureObject>("ShowPictureOnScreen");
}

// The file is never opened. Information for one file is scripted with setResultFor() under its
// path, which must be spelled as the program passes it.
MediaFileInfo GetMediaFileInfo(const QString& path)
{
    engine().record("GetMediaFileInfo", { path });
    return engine().result<MediaFileInfo>("GetMediaFileInfo", { path });
}

GifFileInfo GetGIFFileInfo(const QString& path)
{
    engine().record("GetGIFFileInfo", { path });
    return engine().result<GifFileInfo>("GetGIFFileInfo", { path });
}

// Does not look at the disk: a picture a fake has just written still has size 0 here until the
// test scripts its size.
qint64 GetFileSize(const QString& path)
{
    engine().record("GetFileSize", { path });
    return engine().result<qint64>("GetFileSize", { path });
}

// Unscripted, this is 0, which a caller that checks for room will take as a full disk; such tests
// need to script a size.
qint64 GetFileSystemFreeSize(const QString& path)
{
    engine().record("GetFileSystemFreeSize", { path });
    return engine().result<qint64>("GetFileSystemFreeSize", { path });
}

double GetAudioRecordDuration()
{
    engine().record("GetAudioRecordDuration");
    return engine().result<double>("GetAudioRecordDuration", {});
}

bool RestoreAudioRecordTempFiles()
{
    engine().record("RestoreAudioRecordTempFiles");
    return engine().result<bool>("RestoreAudioRecordTempFiles", {});
}

// Removes nothing and does not change what RestoreAudioRecordTempFiles() or
// GetAudioRecordDuration() answer afterwards.
void DeleteAudioRecordTempFiles()
{
    engine().record("DeleteAudioRecordTempFiles");
}

void SetBoxColor(ColorRef line, ColorRef second)
{
    engine().record("SetBoxColor", { line, second });
}

void SetBoxCornerColor(ColorRef corner)
{
    engine().record("SetBoxCornerColor", { corner });
}

void SetRecordBox(ColorRef line, ColorRef second)
{
    engine().record("SetRecordBox", { line, second });
}

void SetPauseBox(ColorRef line, ColorRef second)
{
    engine().record("SetPauseBox", { line, second });
}

int GetCameraDeviceCount()
{
    engine().record("GetCameraDeviceCount");
    return engine().cameraDevices().size();
}

std::optional<DeviceInfo> GetCameraDevice(int index)
{
    engine().record("GetCameraDevice", { index });
    return itemAt(engine().cameraDevices(), index);
}

QString GetCameraDefaultDevice()
{
    engine().record("GetCameraDefaultDevice");
    return engine().result<QString>("GetCameraDefaultDevice", {});
}

// The id is not looked up among cameraDevices(), so an unknown or empty one opens a camera as
// well; setFactoryFails() is the way to refuse. The reserved pointer is left out of the log.
CBasePtr<CCameraObject> OpenCamera(
    CCameraCallback* callback, QWidget* view, const QString& uniqueId, bool recordMode, void* reserved)
{
    engine().updateCallbacks([&](FakeEngine::Callbacks& c) { c.camera = callback; });
    engine().record("OpenCamera", { widgetArg(view), uniqueId, recordMode });
    return make<FakeCameraObject, CCameraObject>("OpenCamera");
}

// The path is logged but not opened, so it need not exist. The callback goes to the player slot,
// which CreateAudioPlayer() uses too.
CBasePtr<CAVPlayerObject> CreateAVPlayer(CAVPlayerCallback* callback, const QString& path, QWidget* view)
{
    engine().updateCallbacks([&](FakeEngine::Callbacks& c) { c.player = callback; });
    engine().record("CreateAVPlayer", { path, widgetArg(view) });
    return make<FakeAVPlayerObject, CAVPlayerObject>("CreateAVPlayer");
}

// Replaces the callback of an earlier CreateAVPlayer(), since both store theirs in the one player
// slot. No file is named here, so the view is at position 0 of the logged arguments.
CBasePtr<CAudioPlayerObject> CreateAudioPlayer(CAVPlayerCallback* callback, QWidget* view)
{
    engine().updateCallbacks([&](FakeEngine::Callbacks& c) { c.player = callback; });
    engine().record("CreateAudioPlayer", { widgetArg(view) });
    return make<FakeAudioPlayerObject, CAudioPlayerObject>("CreateAudioPlayer");
}

// Nothing is converted and no output file appears. A test moves the job along by scripting
// CAudioConvertObject::progress and firing callbacks().audioConvert itself.
CBasePtr<CAudioConvertObject> scAudioConvert(
    CAudioConvertCallback* callback, const QString& path, int fileType, int quality)
{
    engine().updateCallbacks([&](FakeEngine::Callbacks& c) { c.audioConvert = callback; });
    engine().record("scAudioConvert", { path, fileType, quality });
    return make<FakeAudioConvertObject, CAudioConvertObject>("scAudioConvert");
}
