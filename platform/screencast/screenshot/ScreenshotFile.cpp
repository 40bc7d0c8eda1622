/*
 * Checks the picture and the file type before handing the pixel rows to the still-picture writer;
 * each failure is logged and returned as its own negative code.
 */
#include "screenshot/ScreenshotFile.h"

#include "Log.h"
#include "engine/EngineTypes.h"
#include "video/StillPicture.h"

int screencast::SaveScreenshot(const QImage& image, int imageType, const QString& path)
{
    if (image.isNull()) {
        Log("Screencast", 2, "screenshot: nothing is selected to save");
        return ScreenshotSave_NothingSelected;
    }
    // Checked ahead of the conversion, so an unknown type costs no pixel copy and never reaches
    // the writer.
    switch (imageType) {
    case ImageFile_PNG:
    case ImageFile_JPG:
    case ImageFile_BMP:
    case ImageFile_GIF:
    case ImageFile_TIFF:
    case ImageFile_JPG2:
        break;
    default:
        Log("Screencast", 2, "screenshot: unknown image type %d", imageType);
        return ScreenshotSave_UnknownType;
    }
    // The still-picture writer reads 32-bit rows with blue first, which RGB32 is in memory.
    const QImage rows = image.convertToFormat(QImage::Format_RGB32);
    // The writer gets a bare pointer into rows, with the row length in bytes: 400 for a width of
    // 100.
    if (!WriteStillPicture(rows.constBits(), rows.bytesPerLine(), rows.size(), path, imageType)) {
        Log("Screencast", 2, "screenshot: %s could not be written", qUtf8Printable(path));
        return ScreenshotSave_NotWritten;
    }
    Log("Screencast", 1, "screenshot: %dx%d saved as %s", rows.width(), rows.height(), qUtf8Printable(path));
    return ScreenshotSave_Written;
}
