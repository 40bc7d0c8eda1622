#pragma once

#include "RyDialogBase.h"

#include <QString>

class MainWindowBase;

// The dialog a finished recording passes through. Until preview, trimming and export are offered,
// it places the temporary recording in the output folder as soon as it is run, without showing a
// window: exec() returns Accepted when the file was placed and Rejected, with the temporary file
// left where it was, when it could not be.
class DlgVideoClip : public RyDialogBase {
    Q_OBJECT
public:
    DlgVideoClip(QString path, MainWindowBase* frame, QWidget* parent, bool isVideo, bool saveAtOnce);

public slots:
    int exec() override;

private:
    // The placed file's path, or empty when the recording could not be placed.
    QString placeRecording() const;

    const QString m_path;
    MainWindowBase* const m_frame;
    const bool m_isVideo;
    const bool m_saveAtOnce;
};
