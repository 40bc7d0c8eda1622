#pragma once

#include <QObject>
#include <QString>

#include <atomic>

// Places a finished screen, audio or webcam recording in the output folder under its final name,
// measures it and reports the new recordings-list entry, or says in words why it cannot. Lives on
// the preview dialog's copy thread; the dialog polls the progress and may cancel from the UI
// thread.
class SelectSavePath : public QObject {
    Q_OBJECT
public:
    SelectSavePath();

    // Places the file `in` in the folder `out` (empty: the stored output folder). Ends with
    // completed(), sigPathFailed() (another folder may work) or sigSaveFailed() (no folder can
    // help: the recording cannot be read); with none only when cancelled.
    void saveWork(QString in, QString out);
    // The chunked copy with progress and cancel; true when every byte reached dst.
    bool copyFile(const QString& src, const QString& dst);
    // Copied bytes over the copy's size; 0 while nothing is being copied.
    double getUpdateProgress() const;
    // Final: one worker serves one dialog.
    void cancel();

signals:
    void completed(
        const QString& strFile, int nType, const QString& resolution, const QString& duration, const QString& size);
    void sigPathFailed(const QString& err);
    void sigSaveFailed(const QString& err);

private:
    std::atomic<qint64> m_total { 0 };
    std::atomic<qint64> m_copied { 0 };
    std::atomic<bool> m_cancelled { false };
};
