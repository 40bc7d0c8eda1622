#pragma once

#include "foundation/Singleton.h"

#include <QColor>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

class ScreenCanvasEvent;
class ScreenRecorderPrivate;

// Opens the engine for the whole process with the device-change receiver; true on success.
bool initScreencast();
// Closes the region tools, the recorder and the engine.
void uninitScreencast();

// The one object through which the program drives a recording: it turns the current settings
// into the engine's options, creates the video or audio recorder, starts, pauses, resumes and
// stops it, takes still pictures, drives the drawing canvas, and decides before a recording
// which folder takes the temporary file. UI thread, except the engine notices it receives.
class ScreenRecorder : private Singleton<ScreenRecorder> {
public:
    using Singleton::instance;
    using Singleton::release;

    // Hands the engine the chosen watermark, placed for a recording of that size. The watermark
    // library, which lives above the recorder, sets it when it loads; until then recordings
    // carry none.
    using WatermarkPlacer = void (*)(QSize captureSize);
    static void setWatermarkPlacer(WatermarkPlacer placer);

    // Makes the temporary file's path ready, asking over parent when the folder is not writable or
    // short of space; false when no usable folder results and nothing may start.
    bool checkTempfilePath(QWidget* parent);
    // Create the engine recorder of a screen or an audio recording; false when the engine refuses.
    bool recordVideo();
    bool recordAudio();
    void start();
    void pause();
    void resume();
    // Releases the recorder; the temporary file is then complete.
    void stop();
    // Whether the engine reported an error during the recording; its code goes out.
    bool recordError(int& code);
    // Saves the current frame into the screenshot folder; the file's path, empty on failure.
    QString snapshot();
    // The estimated size of a GIF recording, -1 once it reaches the GIF limit, 0 when unknown.
    qint64 getGifSize();
    qint64 getAudioTempFileSize();

    QString getTmpFilePath() const { return m_tmpFilePath; }
    // Keeps folder (with the product subfolder added) as the temporary folder, also in the settings.
    void setTmpFilePath(const QString& folder);
    void setNoChangeTmpFilePath(const QString& path) { m_noChangeTmpFilePath = path; }
    QString getNoChangeTmpFilePath() const;

    // The drawing canvas of a running screen recording.
    void onStartCanvs(
        int shape, int fontSize, int lineWidth, QColor color, QColor fill, QString fontName, int calloutNumber);
    void onStopCanvs();
    void onRedo();
    void onUndo();
    void onClear();
    bool isCanvas() const;
    bool isCanUndo() const { return m_canUndo; }
    bool isCanRedo() const { return m_canRedo; }
    // Set by the canvas's notices, on the engine's threads.
    void setUndoRedoEnabled(bool canUndo, bool canRedo);

    // Adds this program's webcam window to what the engine records.
    void addCameraRecWindow();
    QWidget* getMianWindowBase() const { return m_parent; }

private:
    ScreenRecorder();
    ~ScreenRecorder();
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    // The folder when it can take a recording, another one the user chose, or empty.
    QString chackTempFile(const QString& folder);
    QString showWarning(const QString& folder, const QString& message, bool offerContinue);

    friend class Singleton<ScreenRecorder>;

    std::atomic<bool> m_canUndo { false };
    std::atomic<bool> m_canRedo { false };
    std::unique_ptr<ScreenRecorderPrivate> m_private;
    std::unique_ptr<ScreenCanvasEvent> m_canvasEvent;
    QString m_noChangeTmpFilePath;
    // The temporary folder, then the recording's file: the stem plus the container's extension.
    QString m_tmpFilePath;
    QString m_tmpFileStem;
    QString m_lastSnapshotStamp;
    int m_sameSecondSnapshots = 0;
    // The size of the frames the recording writes, for the GIF estimate.
    QSize m_captureSize;
    QPointer<QWidget> m_parent;
};
