#pragma once

#include <QSize>
#include <QString>

// Brings a picture the user chose into the watermark library folder. Pictures of more pixels than
// 1920x1080 are stored scaled to fit 1920x1080, so previews and recordings work on bounded pictures.
class PictureImport {
public:
    struct Result {
        // False when the picture could not be read (size 0); then nothing was written.
        bool readable = false;
        // The picture the record should name: the stored copy, or the chosen file itself when the
        // copy or the scaled save failed.
        QString path;
    };
    // target: where the copy goes (the dialog asks WaterMarkDataManage::getWaterMarkPngSavePath).
    // A scaled picture whose format cannot be written (an SVG drawn at the fitted size) is saved
    // as PNG beside target instead: target's name with the suffix "png", numbered when taken.
    static Result import(const QString& chosen, const QString& target);
    // The stored size for a picture of size (orientation applied): itself when it has no more
    // pixels than 1920x1080, else scaled to fit 1920x1080 keeping the aspect ratio.
    static QSize storedSize(QSize size);
};
