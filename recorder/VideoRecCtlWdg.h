#pragma once

#include "RyDialogBase.h"
#include "foundation/ClockTimer.h"

#include <QDateTime>

#include <memory>

namespace Ui {
class VideoRecCtlWdg;
}

// The small floating bar of one running screen or audio recording: every second it shows the
// recorded time and size with the free space of the temporary folder and applies the automatic
// stop rules; it offers pause, resume, stop, hide, a still picture and on-screen drawing, and
// turns an engine error into a message and an orderly stop. The recording session creates it for
// each recording and deletes it (later) after the stop. UI thread.
class VideoRecCtlWdg : public RyDialogBase {
    Q_OBJECT
public:
    explicit VideoRecCtlWdg(QWidget* parent = nullptr);
    ~VideoRecCtlWdg() override;

    void setMainWindowBase(QWidget* frame);
    // Creates the engine recorder of a screen or an audio-only recording; false when it refuses.
    bool initRecord();
    // Starts the recording, after the countdown.
    void start();
    void pauseOrResume();
    // The recorded length as "hh:mm:ss".
    QString timeCounter();
    void setRecordAudio();

signals:
    // The bar changed its height; the recorded area on the screen, so that it can be placed again.
    void resized(QRect recordedArea);

public slots:
    // The stop of the Stop button, Escape and the rules that wait for it: nothing until Stop is
    // enabled (the fourth second).
    void onBtnStopClicked();
    void onSnapshot();
    void onFullScreenChanged(bool fullScreen);

private slots:
    void onShowMessage();
    void onBtnPauseClicked();
    void onBtnResumeClicked();
    void onBtnEditClicked();
    void onRedo();
    void onUndo();
    void onStartCanvs(int shape);
    void onStopCanvs(bool closePalette);
    void onClear();
    void onRecordErrorOccur(int code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The stop itself, also of the rules that cannot wait: the error, the blocking player and the
    // GIF limit.
    void stopRecording();
    void lowDiskStop();
    bool isAudioOnly() const;
    // The recorded size in bytes; false after a rule stopped the recording.
    bool measureRecordedSize(qint64& bytes);
    int recordedSeconds() const;
    void showSize(qint64 recordedBytes);
    void applyStopRules();

    std::unique_ptr<Ui::VideoRecCtlWdg> m_ui;
    ClockTimer m_timer;
    // The stopwatch of the recording since start or the last resume; reads the program's clock.
    QDateTime m_stopwatchStart;
    int m_accumulatedSeconds = 0;
    bool m_drawing = false;
    int m_currentSeconds = 0;
    qint64 m_freeBytes = 0;
    QWidget* m_frame = nullptr;
    const int m_collapsedHeight = 44;
    const int m_expandedHeight = 170;
};
