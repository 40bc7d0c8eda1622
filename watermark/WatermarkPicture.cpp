#include "WatermarkPicture.h"

#include "Log.h"
#include "WaterMarkDataManage.h"

#include <QCoreApplication>
#include <QImageReader>

namespace {

const char* const kTag = "WaterMarkDataManage";

// Decoding costs time in the picture's own size, and some decoders (BMP, ...) hold the whole
// picture before they scale it: up to four times the largest placement frame (about 130 MB, a
// second or so) is taken, anything larger is refused.
constexpr qint64 kLargestDecodedPixels = 4LL * 3840 * 2160;

QSize fitted(QSize size)
{
    return WaterMarkDataManage::placementFrame(size).size();
}

} // namespace

WatermarkPicture::Result WatermarkPicture::read(const QString& path)
{
    QImageReader reader(path);
    const QSize stored = reader.size();
    if (stored.isEmpty()) {
        Log(kTag, 1, "watermark picture %s cannot be read: %s", qUtf8Printable(path),
            qUtf8Printable(reader.errorString()));
        return {};
    }
    const QSize wanted = fitted(stored);
    if (wanted != stored) {
        if (qint64(stored.width()) * stored.height() > kLargestDecodedPixels) {
            Log(kTag, 1, "watermark picture %s of %dx%d is refused", qUtf8Printable(path), stored.width(),
                stored.height());
            return { QImage(), tooLargeMessage(path, stored) };
        }
        reader.setScaledSize(wanted);
    }
    Result result { reader.read(), QString() };
    if (result.picture.isNull())
        Log(kTag, 1, "watermark picture %s cannot be read: %s", qUtf8Printable(path),
            qUtf8Printable(reader.errorString()));
    return result;
}

bool WatermarkPicture::exceedsFrame(const QString& path)
{
    const QSize stored = QImageReader(path).size();
    return !stored.isEmpty() && fitted(stored) != stored;
}

QString WatermarkPicture::tooLargeMessage(const QString& path, QSize size)
{
    return QCoreApplication::translate("WaterMarkDataManage",
        "The watermark picture \"%1\" is too large (%2 x %3 pixels) and is left out. Please choose a smaller "
        "picture in Watermark Management.")
        .arg(path)
        .arg(size.width())
        .arg(size.height());
}
