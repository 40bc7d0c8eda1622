#include "PictureImport.h"

#include "Log.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {

const char* const kTag = "PictureImport";

// Pictures of up to 1920x1080 pixels, whatever their shape, are stored as they are; larger ones are
// fitted into this box.
constexpr qint64 kFitWidth = 1920;
constexpr qint64 kFitHeight = 1080;

bool isSameFile(const QString& first, const QString& second)
{
    const QString canonical = QFileInfo(first).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(second).canonicalFilePath();
}

QByteArray formatOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower().toLatin1();
}

// The path the stored picture gets: target, or beside it the first free PNG name of its base name
// when the writers cannot write target's format.
QString writablePath(const QString& target)
{
    if (QImageWriter::supportedImageFormats().contains(formatOf(target)))
        return target;
    const QFileInfo info(target);
    const QString base = info.path() + "/" + info.completeBaseName();
    QString path = base + ".png";
    for (int number = 1; QFile::exists(path); ++number)
        path = base + QString::number(number) + ".png";
    return path;
}

// The picture at target byte for byte; chosen when it cannot be put there.
QString copyPicture(const QString& chosen, const QString& target)
{
    if (isSameFile(chosen, target))
        return chosen;
    if (QFile::exists(target) && !QFile::remove(target)) {
        Log(kTag, 2, "picture %s cannot replace %s", qUtf8Printable(chosen), qUtf8Printable(target));
        return chosen;
    }
    QFile source(chosen);
    if (!source.copy(target)) {
        Log(kTag, 2, "picture %s cannot be copied to %s: %s", qUtf8Printable(chosen), qUtf8Printable(target),
            qUtf8Printable(source.errorString()));
        return chosen;
    }
    return target;
}

// Writes the whole picture or leaves nothing at path.
bool savePicture(const QImage& picture, const QString& path)
{
    QSaveFile file(path);
    QImageWriter writer(&file, formatOf(path));
    if (!file.open(QIODevice::WriteOnly) || !writer.write(picture) || !file.commit()) {
        const QString reason = writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString();
        Log(kTag, 2, "scaled picture cannot be saved to %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
        return false;
    }
    return true;
}

// The picture read at readSize (its stored orientation) and saved upright; chosen when that fails.
QString storeScaled(QImageReader& reader, QSize readSize, const QString& chosen, const QString& target)
{
    // Never write over the user's own picture.
    if (isSameFile(chosen, target))
        return chosen;
    // Decoders that can (JPEG, SVG) produce the small picture directly instead of the whole one.
    reader.setScaledSize(readSize);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        Log(kTag, 2, "picture %s cannot be read at %dx%d: %s", qUtf8Printable(chosen), readSize.width(),
            readSize.height(), qUtf8Printable(reader.errorString()));
        return chosen;
    }
    const QString path = writablePath(target);
    return savePicture(picture, path) ? path : chosen;
}

} // namespace

PictureImport::Result PictureImport::import(const QString& chosen, const QString& target)
{
    QImageReader reader(chosen);
    reader.setAutoTransform(true);
    // The size as stored, before the picture's own orientation turns it.
    const QSize asStored = reader.size();
    if (asStored.isEmpty()) {
        Log(kTag, 1, "picture %s cannot be read: %s", qUtf8Printable(chosen), qUtf8Printable(reader.errorString()));
        return {};
    }
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = quarterTurn ? asStored.transposed() : asStored;
    const QSize fitted = storedSize(shown);

    Result result;
    result.readable = true;
    // A picture that must be turned upright is stored turned: nothing else reading it applies its
    // orientation.
    if (fitted == shown && reader.transformation() == QImageIOHandler::TransformationNone)
        result.path = copyPicture(chosen, target);
    else // The reader scales the picture before it turns it upright.
        result.path = storeScaled(reader, quarterTurn ? fitted.transposed() : fitted, chosen, target);
    return result;
}

QSize PictureImport::storedSize(QSize size)
{
    const qint64 width = size.width();
    const qint64 height = size.height();
    if (width * height <= kFitWidth * kFitHeight)
        return size;
    // Compared and divided in whole numbers so the result is exact: the side that binds is the one
    // whose ratio to the box is larger, and the other side is truncated (a very long strip keeps one
    // pixel).
    if (kFitHeight * width > kFitWidth * height)
        return QSize(int(kFitWidth), int(qMax<qint64>(1, height * kFitWidth / width)));
    return QSize(int(qMax<qint64>(1, width * kFitHeight / height)), int(kFitHeight));
}
