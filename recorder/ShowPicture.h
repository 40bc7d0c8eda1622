#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineObjects.h"
#include "foundation/ClockTimer.h"

#include <QObject>
#include <QString>

// The countdown before a screen recording: the pictures 1.png, 2.png, ... of the countdown
// folder shown on the screen in turn within three seconds, then showPicEnd() half a second
// after the last step.
class ShowPicture : public QObject {
    Q_OBJECT
public:
    // The countdown folder of the program's data folder.
    explicit ShowPicture(QObject* parent = nullptr);
    ShowPicture(const QString& folder, QObject* parent);

    void start();

public slots:
    void onShowPicture();

signals:
    void showPicEnd();

private:
    ClockTimer m_timer;
    // The folder's entries as QDir counts them, "." and ".." included; 0 without a folder.
    int m_steps = 0;
    int m_step = 0;
    QString m_folder;
    CBasePtr<CPictureObject> m_picture;
};
