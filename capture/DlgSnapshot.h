#pragma once

#include "RyDialogBase.h"

#include <QImage>
#include <QString>

// The screenshot dialog. The interactive capture is not offered yet: a started screenshot ends at
// once without a picture, the way a cancelled one ends.
class DlgSnapshot : public RyDialogBase {
    Q_OBJECT
public:
    DlgSnapshot(QWidget* parent, bool regionPick);

    // Starts the screen selection; ends with finished(0) when there is no picture to save.
    void createImageCapture();

signals:
    void paintToScreen(QImage img);
    void pictureSave(QString filePath, QString fileFmt);

private:
    const bool m_regionPick;
};
