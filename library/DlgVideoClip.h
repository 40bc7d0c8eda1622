#pragma once

#include "RyDialogBase.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <memory>

class AVClipManager;
class DlgReRecord;
class QMovie;
class QTimer;
class SelectSavePath;

namespace Ui {
class DlgVideoClip;
}

// The dialog every finished recording passes through: it plays the temporary file, lets the user
// trim it and saves it into the output folder (a trimmed video is exported first, an audio
// recording converted first). exec() returns Accepted only when the file was saved and added to the
// recordings list. Every other end keeps the temporary recording, so that the next start offers it
// back, except "Re-Record", which throws it away.
class DlgVideoClip : public RyDialogBase {
    Q_OBJECT
    Q_PROPERTY(QString progressImg READ progressImg WRITE setProgressImg)
public:
    // mainWindow is the frame window the recording was made from; the dialog needs nothing of it.
    DlgVideoClip(QString path, QWidget* mainWindow, QWidget* parent, bool video, bool directSave);
    ~DlgVideoClip() override;
    // Shows a recording's preview modally over parent and deletes it; true when it was saved.
    static bool previewRecording(QWidget* parent, const QString& path, bool video, bool directSave);

    QString progressImg() const { return m_progressImg; }
    void setProgressImg(const QString& path) { m_progressImg = path; }

signals:
    // Asks the worker on the copy thread to place the file in in the folder out.
    void sigSave(QString in, QString out);

public slots:
    void onSave();
    void onClip();
    void onReRecord();
    void onTrimCancel();
    void onTrimOK(double trimBegin, double trimEnd);
    void onExportCompleted(bool bSuccessed);
    void onStatueChanged(int status);
    void onUpdateProgressBar();
    void onCompleted(
        const QString& path, int type, const QString& resolution, const QString& duration, const QString& size);
    void onPathFailed(const QString& err);
    void onSaveFailed(const QString& err);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the dialog is on its way from preview to a saved file.
    enum class Stage {
        Preview, // playing, trimming, or waiting for the player
        Exporting, // the engine writes the trimmed video
        Converting, // the engine writes the audio in the chosen format
        Placing, // the worker moves or copies the file into the output folder
        Asking, // a failure is being reported; the answer decides what follows
        Finished // accepted or rejected; nothing more happens
    };

    void startCopyThread();
    // Reads the durations and starts the player.
    void loadRecording();
    void showDurations();
    void startConversion();
    void startExport();
    // Hands the recording itself to the worker, without export.
    void placeSource();
    void placeFile(const QString& folder);
    // Stops the failed export or conversion and removes what it wrote.
    void abandonOutput();
    void exportFailed();
    void conversionFailed();
    void askToSaveWithoutPreview();
    // Yes: the caller saves; No ends the dialog, keeping the recording for the next start.
    bool userSavesAnyway(const QString& question);
    void closeReRecordPrompt();
    bool isTrimmed() const;
    // Ends the dialog; a rejection keeps the temporary recording for the next start.
    void finish(int result);
    // Deletes the temporary recording and the engine's audio temporary files.
    void removeRecording();

    std::unique_ptr<Ui::DlgVideoClip> m_ui;
    std::unique_ptr<AVClipManager> m_clips;
    const QString m_sourcePath;
    QString m_outputPath;
    const bool m_video;
    // Saved without a preview: no video player, nothing waits for the window.
    const bool m_directSave;
    bool m_loaded = false; // loadRecording() ran
    bool m_ready = false;
    bool m_trimming = false;
    Stage m_stage = Stage::Preview;
    double m_durationS = 0.0;
    double m_clipLengthS = 0.0;
    QString m_progressImg;
    QMovie* m_busyAnimation = nullptr;
    std::unique_ptr<QTimer> m_progressTimer;
    QThread m_copyThread;
    std::unique_ptr<SelectSavePath> m_worker;
    QPointer<DlgReRecord> m_reRecordPrompt;
};
