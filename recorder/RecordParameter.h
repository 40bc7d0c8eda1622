#pragma once

#include "RecordingSession.h"
#include "engine/RecordEnums.h"
#include "foundation/Singleton.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTime>

enum RP_MouseClick {
    RP_MouseClick_None = 0,
    RP_MouseClick_Show = 1,
    RP_MouseClick_Blink = 2,
};

// Where the webcam window opens during a screen recording.
enum RP_DefalutPos {
    RP_Pos_TopLeft = 0,
    RP_Pos_TopRight = 1,
    RP_Pos_Center = 2,
    RP_Pos_BottomLeft = 3,
    RP_Pos_BottomRight = 4,
};

// How a window recording treats the chosen windows.
enum WindowModle {
    WindowModle_Single = 1,
    WindowModle_Exclude = 2,
    WindowModle_Multiple = 3,
};

// The webcam options' resolution preset, 0 to 10.
using CameraResolution = int;

// The process-wide current recording settings. Most values are loaded once from the settings
// store and written back at once by their setters; the switches and options of the second group
// are read from the store at every call, so a value written there by anyone is seen at once;
// the rest lives in memory only. Meant for the UI thread.
class RecordParameter : private Singleton<RecordParameter> {
public:
    using Singleton::instance;
    // Deletes the model; the next instance() loads afresh.
    using Singleton::release;

    // Video, in the chosen display's own coordinates.
    void setVideoRect(QRect rect);
    QRect getVideoRect();
    // Keeps the three values unchanged and stores them (the store refuses a value outside its range).
    void setVideoOpt(int frameRate, RP_CodecType codec, RP_CodecQuality quality);
    void getVideoOpt(QRect& rect, int& frameRate, RP_CodecType& codec, RP_CodecQuality& quality);
    int getVideoFrameRate() const { return m_frameRate; }
    RP_CodecQuality getVideoQuality() const { return m_videoQuality; }
    RP_CodecType getVideoCodecType() const { return m_videoCodec; }
    // Takes the ratio of the rectangle current at this moment.
    void setKeepRatio(bool keep);
    bool iskeepRatio() const { return m_keepRatio; }
    double getRatio() const { return m_ratio; }

    // Windows.
    void setWindowRecord(bool windowRecord) { m_windowRecord = windowRecord; }
    bool isWindowRecord() const { return m_windowRecord; }
    void setWindowList(QList<int> windowIds) { m_windowIds = windowIds; }
    QList<int> getWindowList() const { return m_windowIds; }

    // Audio.
    void setAudioOpt(RP_CodecType codec, RP_CodecQuality quality, int delay);
    void getAudioOpt(RP_CodecType& codec, RP_CodecQuality& quality, int& delay) const;
    void setAudioQuality(RP_CodecQuality quality);
    RP_CodecQuality getAudioQuality() const { return m_audioQuality; }
    void setAudioOnly(bool audioOnly) { m_audioOnly = audioOnly; }
    bool isAudioOnly() const { return m_audioOnly; }

    // Webcam, in memory only.
    void setCameraDefaultPos(RP_DefalutPos pos) { m_cameraPos = pos; }
    RP_DefalutPos getCameraDefaultPos() const { return m_cameraPos; }
    void setCameraIndex(int index) { m_cameraIndex = index; }
    int getCameraIndex() const { return m_cameraIndex; }
    void setCameraResolution(CameraResolution resolution) { m_cameraResolution = resolution; }
    CameraResolution getCameraResolution() const { return m_cameraResolution; }
    void setOnlyRecordCamera(bool onlyCamera) { m_onlyCamera = onlyCamera; }
    bool isOnlyRecordCamera() const { return m_onlyCamera; }

    // Mouse.
    void setMouseRecorder(bool recordCursor);
    void setMouseShow(bool indicate);
    void setMouseClick(RP_MouseClick click);
    void setMouseColor(QColor click, QColor normal);
    bool isMouseEnable() const { return m_recordCursor; }
    bool isMouseAlwaysShow() const { return m_indicateCursor; }
    RP_MouseClick getMouseclick() const { return m_mouseClick; }
    QColor getMouseClickColor() const { return m_clickColor; }
    QColor getMouseNormalColor() const { return m_normalColor; }
    void getMouseOpt(bool& cursor, bool& indicate, RP_MouseClick& click, QColor& clickColor, QColor& normal) const;

    // One recording's choice of an area around the mouse or following it; the recorder clears them.
    void setAroundMouse(bool around) { m_aroundMouse = around; }
    bool isAroundMouse() const { return m_aroundMouse; }
    void setFollowMouse(bool follow) { m_followMouse = follow; }
    bool isFollowMouse() const { return m_followMouse; }
    void setAroundMouseSize(QSize size) { m_aroundMouseSize = size; }
    QSize getAroundMouseSize() const { return m_aroundMouseSize; }

    // The preferences' retina choice is stored but acts on nothing.
    void setRetinaMode(int mode);
    bool getRetinaMode() const { return false; }
    bool isRetinaAndHalfSizeMode() const { return false; }

    // Display.
    void setUseDisplayName(QString name);
    // The lowest index of a display with the stored name; 0 when none matches.
    int getUseDisplayIndex();

    // true in a video mode, false in the audio mode: chooses the group of the sound switches.
    void chooseVideoContent(bool video) { m_videoContent = video; }
    bool isVideoContent() const { return m_videoContent; }

    // Formats.
    void setUsedVideoFmt(RP_Format format);
    RP_Format usedVideoFmt();
    void setUsedAudioFmt(RP_Format format);
    RP_Format usedAudioFmt() const { return m_audioFormat; }
    void setUsedImgFmt(RP_Format format);
    RP_Format usedImgFmt() const { return m_imageFormat; }

    // Length timer.
    void setTimerEnable(bool enable);
    void setTimerDuration(QTime duration);
    void setTimerStopEvent(RecStopEvent event);
    void setTimerRepeat(bool repeat);
    bool timerEnable() const { return m_timerEnable; }
    QTime timerDuration() const { return m_timerDuration; }
    RecStopEvent timerStopEvent() const { return m_timerStopEvent; }
    bool TimerRepeat() const { return m_timerRepeat; }
    // Whether the length timer ends a recording that has run this long.
    bool needStopRecord(qint64 seconds) const;

    // A w x h rectangle centred on rect, moved inside the selected display.
    QRect fixVideoRect(int w, int h, QRect rect);

    // Read from and written to the settings store at every call.
    bool getVideoEnable() const;
    void setVideoEnable(bool enable);
    int getWindowModle() const;
    void setWindowModle(int mode);
    bool getMicEnable() const;
    void setMicEnable(bool enable);
    bool getSysAudioEnable() const;
    void setSysAudioEnable(bool enable);
    bool getCamerastream() const;
    void setCamerastream(bool enable);
    bool getAroundMouseCtrl() const;
    void setAroundMouseCtrl(bool enable);
    bool getMoveRegion() const;
    void setMoveRegion(bool enable);
    bool isBeep() const;
    void setBeep(bool enable);
    bool isExcludeFloatBar() const;
    void setExcludeFloatBar(bool enable);
    bool isAutoSave() const;
    void setAutoSave(bool enable);
    bool isCountDown() const;
    void setCountDown(bool enable);
    bool isShowBoundary() const;
    void setShowBoundary(bool enable);
    bool isHideFloat() const;
    void setHideFloat(bool enable);
    bool isHideDesktop() const;
    void setHideDesktop(bool enable);
    bool isHideTaskbar() const;
    void setHideTaskbar(bool enable);
    bool isHideMainWhenScreenshot() const;
    void setHideMainWhenScreenshot(bool enable);
    bool isMini() const;
    void setMini(bool enable);
    bool isCloseWhenClose() const;
    void setCloseWhenClose(bool enable);
    bool isFollowTheme() const;
    void setFollowTheme(bool enable);
    int getSpeakerDelay() const;
    // What the engine takes: the stored delay less the engine's own base of 85 ms.
    int getSpeakerDelayWithBase() const;
    void setSpeakerDelay(int delayMs);

    // The running recording as every part of the program reads it; the recording session sets it.
    const RecordingFlag m_bRecording { &RecordingSession::isRecording };
    const RecordingFlag m_bBarHidden { &RecordingSession::isBarHidden };
    const RecordingFlag m_bPreviewing { &RecordingSession::isPreviewing };
    const RecordingFlag m_bPaused { &RecordingSession::isPaused };

private:
    RecordParameter();
    // Screen and sound-only recordings keep their own sound sources: the key of the content chosen now.
    const char* soundKey(const char* videoKey, const char* audioKey) const;

    friend class Singleton<RecordParameter>;

    QRect m_videoRect;
    int m_frameRate = 0;
    RP_CodecType m_videoCodec = RP_H264;
    RP_CodecQuality m_videoQuality = RP_Quality_Middle;
    bool m_keepRatio = false;
    double m_ratio = 0.0;

    bool m_windowRecord = false;
    QList<int> m_windowIds;

    // Nothing reads the audio codec; the recorder takes it from the engine's codec list.
    RP_CodecType m_audioCodec = RP_H264;
    RP_CodecQuality m_audioQuality = RP_Quality_Middle;
    int m_audioDelay = 0;
    bool m_audioOnly = false;

    bool m_recordCursor = true;
    bool m_indicateCursor = true;
    RP_MouseClick m_mouseClick = RP_MouseClick_Show;
    QColor m_clickColor;
    QColor m_normalColor;

    RP_DefalutPos m_cameraPos = RP_Pos_Center;
    int m_cameraIndex = 0;
    CameraResolution m_cameraResolution = 0;
    bool m_onlyCamera = false;

    bool m_timerEnable = false;
    QTime m_timerDuration;
    RecStopEvent m_timerStopEvent = RecStop_Nothing;
    bool m_timerRepeat = false;

    RP_Format m_videoFormat = RP_MOV;
    RP_Format m_audioFormat = RP_MP3;
    RP_Format m_imageFormat = RP_PNG;

    QString m_displayName;
    bool m_videoContent = true;
    int m_retinaMode = 0;

    bool m_aroundMouse = false;
    bool m_followMouse = false;
    QSize m_aroundMouseSize { 0, 0 };
};
