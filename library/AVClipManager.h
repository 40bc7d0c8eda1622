#pragma once

#include "engine/EngineTypes.h"

#include <QString>

class QWidget;

class AVManager;

// Owns the engine's player, export and audio conversion for one preview. Which
// of the engine's two players plays is hidden here; the engine's answers reach
// the program as signals of the hub (SignalsTransfer).
class AVClipManager {
public:
    AVClipManager();
    ~AVClipManager();
    AVClipManager(const AVClipManager&) = delete;
    AVClipManager& operator=(const AVClipManager&) = delete;

    // Each replaces the other player.
    void createVideoPlayer(QString path, QWidget* host);
    void createAudioPlayer(QWidget* host);

    bool beginTrimming();
    bool setTrimmBegin(double seconds);
    bool setTrimmEnd(double seconds);
    void pause();
    void resume();
    bool isPause() const { return m_paused; }

    // The file type comes from the path's suffix.
    bool exportToFile(QString path);
    double getExportProgress() const;
    qint64 getExportFileSize() const;
    // Ends the export and playback and releases every engine object: later
    // calls do nothing.
    void exportCancel();
    void deleteTempFile();
    void setControlsStyle(contralsStyle style);

    void Seek(double seconds);
    void SetMicVolume(float volume);
    void SetRanderVolume(float volume);

    // Converts the audio recording into `path` plus the chosen format's
    // extension; returns that path, or empty when the conversion cannot start.
    QString AudioExport(QString path);
    double getAudioConvertProgress() const;

    // Engine numbers of the export's container and of the audio conversion.
    static int exportFileType(const QString& path);
    struct AudioTarget {
        QString extension;
        int fileType;
    };
    static AudioTarget audioTarget(int format);

private:
    AVManager* m_manager;
    bool m_paused = true;
};
