#pragma once

#include "engine/EngineCallbacks.h"
#include "engine/EngineTypes.h"

#include <QString>

// Objects the engine hands out through its factory functions, always inside a
// CBasePtr. release() is the end of an object's life (for a recorder it is the
// stop, after which the file is complete); nothing else deletes it.

// The drawing canvas of a screen recording or a screenshot. It belongs to the
// recorder or capture that returned it and dies with it: never released by callers.
class CScreenCanvasObject {
public:
    virtual void setPenSize(double size) = 0;
    virtual void setColor(ColorRef color) = 0;
    virtual void setBackgroundColor(ColorRef color) = 0;
    virtual void setFontFamily(const QString& family) = 0;
    virtual void setNumber(int nextNumber) = 0; // the next numbered callout
    virtual void start(int shape) = 0; // a CanvasShapes value
    virtual void stop() = 0;
    virtual void redo() = 0;
    virtual void undo() = 0;
    virtual void clear() = 0;

protected:
    virtual ~CScreenCanvasObject() = default;
};

// A screen recording (scVideoRecord).
class CScreenRecoderObject {
public:
    virtual void release() = 0;
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Frames written so far; the program multiplies it by the frame area to estimate a GIF's size.
    virtual qint64 size() = 0;
    virtual CScreenCanvasObject* canvas(CScreenCanvasCallback* callback) = 0;
    // Writes the current frame as a picture of the given ImageFileType; 0 = written.
    virtual int stillPicture(const QString& path, int imageType) = 0;

protected:
    virtual ~CScreenRecoderObject() = default;
};

// An audio-only recording (scAudioRecord).
class CAudioRecoderObject {
public:
    virtual void release() = 0;
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual qint64 size() = 0; // bytes recorded so far

protected:
    virtual ~CAudioRecoderObject() = default;
};

// The result of one window enumeration (scFindWindow), in stacking order.
class CWindowListObject {
public:
    virtual void release() = 0;
    virtual int count() = 0;
    virtual WindowItem item(int index) = 0; // a default WindowItem for an index out of range

protected:
    virtual ~CWindowListObject() = default;
};

// A live picture of what a window recording would capture, drawn into a widget
// (scCreateWindowCompositedImage) from the engine's include and exclude lists.
class CWindowCompositedImageObject {
public:
    virtual void release() = 0;
    virtual void redraw(WindowListOption option) = 0;

protected:
    virtual ~CWindowCompositedImageObject() = default;
};

// The region box on screen (scShowScreenCropBox).
class CScreenCropBoxObject {
public:
    virtual void release() = 0;
    virtual void setRect(CRect rect) = 0;

protected:
    virtual ~CScreenCropBoxObject() = default;
};

// The interactive capture overlay of a screenshot (CreateImageCapture).
class CImageCaptureObject {
public:
    virtual void release() = 0;
    // Saves the selection with its drawing as the given ImageFileType; negative = failure, 0 = written.
    virtual int save(int imageType, const QString& path) = 0;
    virtual void copy() = 0; // to the clipboard
    virtual void blur(int strength) = 0;
    virtual void select(CRect rect) = 0;
    virtual CScreenCanvasObject* canvas(CScreenCanvasCallback* callback) = 0;

protected:
    virtual ~CImageCaptureObject() = default;
};

// The countdown picture on screen (ShowPictureOnScreen).
class CPictureObject {
public:
    virtual void release() = 0;
    virtual void showPicture(const QString& path) = 0;
    virtual void end(int reserved) = 0; // takes the picture off the screen; the program passes 0

protected:
    virtual ~CPictureObject() = default;
};

// An open camera with its live preview (OpenCamera).
class CCameraObject {
public:
    virtual void release() = 0;
    virtual void videoSize(int& width, int& height) = 0;
    virtual int capturePhoto(const QString& path) = 0; // 0 = a JPEG was written
    virtual int startRecording(const QString& path) = 0; // 0 = started
    virtual int stopRecording() = 0; // 0 = stopped
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void setAudioDevice(const QString& uniqueId) = 0; // empty: no sound
    virtual double duration() = 0; // seconds recorded so far
    virtual qint64 fileSize() = 0; // bytes written so far

protected:
    virtual ~CCameraObject() = default;
};

// A video player with trimming and export (CreateAVPlayer). Results of int
// operations: 0 = success.
class CAVPlayerObject {
public:
    virtual void release() = 0;
    virtual int beginTrimming() = 0;
    virtual int setTrimBegin(double seconds) = 0;
    virtual int setTrimEnd(double seconds) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Exports the trimmed range as an OutputVideoFileType; 0 = started, the end comes through callback.
    virtual int exportToFile(const QString& path, int fileType, CAVPlayerExportCallback* callback) = 0;
    virtual double exportProgress() = 0; // 0.0 to 1.0
    virtual qint64 exportFileSize() = 0;
    virtual void cancelExport() = 0;
    virtual void setControlsStyle(contralsStyle style) = 0;

protected:
    virtual ~CAVPlayerObject() = default;
};

// An audio player for the engine's audio recording (CreateAudioPlayer).
class CAudioPlayerObject {
public:
    virtual void release() = 0;
    virtual int beginTrimming() = 0;
    virtual int setTrimBegin(double seconds) = 0;
    virtual int setTrimEnd(double seconds) = 0;
    virtual void seek(double seconds) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // source 1 the microphone track, 0 the system-sound track; volume 0.0 to 1.0.
    virtual void setVolume(int source, float volume) = 0;

protected:
    virtual ~CAudioPlayerObject() = default;
};

// A running audio conversion (scAudioConvert).
class CAudioConvertObject {
public:
    virtual void release() = 0;
    virtual double progress() = 0;

protected:
    virtual ~CAudioConvertObject() = default;
};
