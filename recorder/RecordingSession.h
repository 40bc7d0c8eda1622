#pragma once

#include "engine/RecordEnums.h"
#include "foundation/Singleton.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;
class ShowPicture;
class VideoRecCtlWdg;

// Where one recording is on its road. A screen or audio recording goes Idle, Preparing (the checks
// and the wait before the start), CountingDown, Recording and Paused in turn, Stopping, Previewing
// and back to Idle; a webcam recording starts at Recording.
enum class RecordingState { Idle, Preparing, CountingDown, Recording, Paused, Stopping, Previewing };

// A flag of the running recording as everyone reads it: it follows the recording session, which
// alone changes it.
class RecordingFlag {
public:
    explicit constexpr RecordingFlag(bool (*read)())
        : m_read(read)
    {
    }
    operator bool() const { return m_read(); }

private:
    bool (*m_read)();
};

// What the panel that starts screen and audio recordings does for the session: its checks, its
// messages and its look before and after a recording. The main window is the host; tests fake it.
class RecordingHost {
public:
    virtual QWidget* frameWindow() const = 0;
    // The panel's sources into the recording settings, after their permission guides.
    virtual void updateSources() = 0;
    // Whether the panel's sources make a recording; it says nothing.
    virtual bool canRecord() = 0;
    // Tells the user that no source is left to record.
    virtual void refuseWithoutSource() = 0;
    // The panel's own checks and questions before a start (the chosen windows, a player that
    // blocks capture, system sound, the hotkey reminder, a recording left unsaved); false gives the
    // start up, each check having told the user why.
    virtual bool confirmStart(bool byTask) = 0;
    // Hides the panel, the region box and what the settings hide while recording.
    virtual void prepare() = 0;
    // Puts back what prepare() hid, after a start that failed.
    virtual void undoPreparation() = 0;
    // Hides the panel for the recording, unless it must stay.
    virtual void hideForRecording() = 0;
    // The panel again after a recording: its duration switch, the mode before a task, the window
    // and the region box.
    virtual void restoreAfterRecording(bool byTask) = 0;
    // Shows the region box again after a start that failed, and the mode from before a task.
    virtual void restoreAfterFailedStart(bool byTask) = 0;
    // Turns the panel to the kind a due task records (1 screen, 2 sound, 4 webcam), or opens the
    // webcam recorder; false when the task cannot start (stale, unknown kind, no camera), logged.
    virtual bool enterTaskMode(int what) = 0;
    // Presses record in the webcam recorder, when one is open.
    virtual void startCameraRecording() = 0;
    // The panel gives way to a preview (true), and comes back after it.
    virtual void setPanelCovered(bool covered) = 0;

protected:
    ~RecordingHost() = default;
};

// One recording's state, from the record button (or a due task, or the webcam recorder) to the end
// of its preview: the only writer of the recording flags that every window reads, and the owner of
// the start's checks, the countdown, the wait, the control bar, the stop and the preview hand-off.
// State changes are told through stateChanged; the windows tell it what they did. UI thread.
class RecordingSession : public QObject, private Singleton<RecordingSession> {
    Q_OBJECT
public:
    using Singleton::instance;
    using Singleton::release;

    // Shows a recording's file for trimming and saving (saveAtOnce skips the trimming); true when
    // it was saved.
    using PreviewRunner = std::function<bool(QWidget* parent, const QString& path, bool isVideo, bool saveAtOnce)>;
    // Whether the rule of the task that started the recording is met after that many seconds.
    using TaskStopRule = std::function<bool(qint64 seconds)>;

    void setHost(RecordingHost* host);
    void setPreviewRunner(PreviewRunner runner);
    void setTaskStopRule(TaskStopRule rule);

    RecordingState state() const { return m_state; }
    // What the flags read.
    static bool isRecording();
    static bool isPaused();
    static bool isPreviewing();
    static bool isBarHidden();
    static bool isStartedByTask();

    // Whether a recording that has run this many seconds must stop now: by the rule of the task
    // that started it, else by the length timer when it is on.
    bool stopRuleMet(qint64 seconds) const;
    // Hotkeys wait while the countdown runs or a recording is previewed.
    bool holdsHotkeys() const;
    VideoRecCtlWdg* controlBar() const;

    // The record button of the panel.
    void start();
    // Stops a running screen or audio recording through its control bar, whose Stop waits for the
    // fourth second; false when none runs.
    bool stop();
    // Places the control bar by the recorded area on the screen.
    void placeControlBar(const QRect& recordedArea);
    // After the control bar's stop: the recording's file to the preview, then back to the panel.
    void showRecording();
    // After the preview: the completion action, and the panel again.
    void finishRecording();
    // A due task asks for a recording of that kind.
    void startTask(int what);
    // The task's completion ran: the recording is no longer the task's.
    void endTask();

    // What the control bar and the webcam recorder tell: their recording runs, pauses or resumes,
    // and stops (false when nothing was recording).
    void recordingStarted();
    void recordingPaused(bool paused);
    bool recordingStopping();

    // What the control bar tells: it is shown or hidden, or deleted (when that was not the
    // session's doing while it recorded, the engine stops with it).
    void barShown(bool shown);
    void barDestroyed();

    // What the webcam recorder tells.
    void cameraFailed();
    // The movie is written: the preview over frame, then the completion action over recorder.
    void showCameraRecording(const QString& moviePath, QWidget* frame, QWidget* recorder);
    void cameraRecorderClosed();

    // What a preview window tells.
    void previewOpened();
    void previewClosed();

signals:
    void stateChanged(RecordingState state);
    // The recording has been saved and its completion action is due (the task's, or the length
    // timer's when event is not nothing).
    void completionDue(QWidget* parent, RecStopEvent event);
    // A recording that a task or the length timer drove was saved without the user.
    void savedUnattended();

private:
    RecordingSession() = default;
    ~RecordingSession() override;
    friend class Singleton<RecordingSession>;

    void setState(RecordingState state);
    // Gives a start up; the flags of a recording that runs stay as they are.
    void giveUp(bool prepared);
    bool startChecksPass(bool byTask);
    void openControlBar();
    void beginCountdown();
    void countdownEnded();
    void begin();
    // Starts the engine's recording and the bar's count.
    void startBar();
    void startCameraTask();
    void startFailed();
    void releaseControlBar();
    // unattended: a task or the length timer drove the recording, so the list stays shut.
    bool runPreview(QWidget* parent, const QString& path, bool isVideo, bool saveAtOnce, bool unattended);
    void scheduleCompletion(QWidget* parent);

    RecordingHost* m_host = nullptr;
    PreviewRunner m_previewRunner;
    TaskStopRule m_taskStopRule;
    RecordingState m_state = RecordingState::Idle;
    bool m_byTask = false;
    bool m_barHidden = false;
    // Preview windows on the screen; a preview counts as one from its window's start to its end.
    int m_previewsOpen = 0;
    QPointer<VideoRecCtlWdg> m_bar;
    QPointer<ShowPicture> m_countdown;
};
