#pragma once

#include "engine/ScreenCast.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace screencast::player {

class ClipExportJob;
class PlayerView;

// A recording played inside the program's widget, trimmed there and exported.
class VideoPlayer final : public CAVPlayerObject {
public:
    // Null without a view. A file that cannot be played gives a player that
    // reports it failed.
    static VideoPlayer* create(CAVPlayerCallback* callback, const QString& path, QWidget* view);

    void release() override;
    int beginTrimming() override;
    int setTrimBegin(double seconds) override;
    int setTrimEnd(double seconds) override;
    void pause() override;
    void resume() override;
    int exportToFile(const QString& path, int fileType, CAVPlayerExportCallback* callback) override;
    double exportProgress() override;
    qint64 exportFileSize() override;
    void cancelExport() override;
    void setControlsStyle(contralsStyle style) override;

private:
    VideoPlayer(QString path, PlayerView* view);
    ~VideoPlayer() override;

    const QString m_path;
    // The view belongs to the program's widget; it may be gone before this object.
    QPointer<PlayerView> m_view;
    std::unique_ptr<ClipExportJob> m_export;
};

} // namespace screencast::player
