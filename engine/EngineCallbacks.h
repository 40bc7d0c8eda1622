#pragma once

#include "engine/EngineTypes.h"

// Interfaces the program implements and hands to the engine. The engine may call
// them on its own threads unless a comment says otherwise; an implementation
// stores a value, logs and emits a signal, and never touches widgets directly.
// The engine never deletes a callback: its owner keeps it alive as long as the
// engine object it was given to.

// Events of a running screen or audio recording.
class CRecoderCallback {
public:
    virtual void OnError(SRErrorCode code) = 0;
    virtual void OnRecordingRegionBeginDrag() = 0;
    virtual void OnRecordingRegionEndDrag(CRect screenRect) = 0;
    virtual ~CRecoderCallback() = default;
};

// Changes of the machine's devices, given to scInitialize.
class CDeviceNotifies {
public:
    virtual void OnDisplayChanged() = 0;
    virtual void OnAudioCaptureChanged() = 0;
    virtual void OnAudioRenderChanged() = 0;
    virtual void OnVideoCaptureChanged() = 0;
    virtual ~CDeviceNotifies() = default;
};

// The region box (scShowScreenCropBox) being moved or resized by the user.
class CScreenCropCallback {
public:
    virtual void OnBeginDrag() = 0;
    virtual void OnEndDrag() = 0;
    virtual void OnScreenRectChanged(CRect rect) = 0;
    virtual ~CScreenCropCallback() = default;
};

// The interactive capture overlay (CreateImageCapture). Called on the UI thread.
class CImageCaptureCallback {
public:
    virtual void OnClose() = 0;
    // rect is in the selected display's coordinates.
    virtual bool OnScreenSelCompleted(CRect rect) = 0;
    virtual void OnBeginResize() = 0;
    virtual void OnSizeChanged(CRect rect) = 0;
    virtual void OnEndResize() = 0;
    virtual ~CImageCaptureCallback() = default;
};

// The drawing canvas of a recording or a screenshot.
class CScreenCanvasCallback {
public:
    virtual void OnUndoRedoEnabled(bool canUndo, bool canRedo) = 0;
    virtual void OnNumberChanged(int nextNumber) = 0;
    virtual ~CScreenCanvasCallback() = default;
};

// The open camera (OpenCamera).
class CCameraCallback {
public:
    virtual void OnErrorOccurred() = 0;
    virtual void OnRecordingErrorOccurred() = 0;
    // notSaved is true when the movie could not be saved, false when the file is complete.
    virtual void OnFinishRecording(bool notSaved) = 0;
    virtual ~CCameraCallback() = default;
};

// A video or audio player (CreateAVPlayer, CreateAudioPlayer).
class CAVPlayerCallback {
public:
    virtual void OnStatueChanged(AVPlayerItemStatus status) = 0;
    virtual void OnTrimCancel() = 0;
    // begin and end in seconds from the start of the media.
    virtual void OnTrimOK(double begin, double end) = 0;
    virtual ~CAVPlayerCallback() = default;
};

// The end of a video player's export.
class CAVPlayerExportCallback {
public:
    virtual void OnExportCompleted(bool succeeded) = 0;
    virtual ~CAVPlayerExportCallback() = default;
};

// The end of an audio conversion (scAudioConvert); code 0 is success.
class CAudioConvertCallback {
public:
    virtual void OnComplete(int code) = 0;
    virtual ~CAudioConvertCallback() = default;
};
