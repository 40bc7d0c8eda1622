#pragma once

#include <QImage>
#include <QString>

namespace screencast {

// What saving a screenshot returns: 0 when the file is written, else below 0.
enum ScreenshotSaveResult : int {
    ScreenshotSave_Written = 0,
    ScreenshotSave_NothingSelected = -1,
    ScreenshotSave_UnknownType = -2,
    ScreenshotSave_NotWritten = -3, // the path cannot be written, or the disk is full
};

// Writes image as a file of an ImageFileType (PNG, JPEG, BMP, GIF, TIFF) at its
// own size. A null image is nothing selected.
int SaveScreenshot(const QImage& image, int imageType, const QString& path);

} // namespace screencast
