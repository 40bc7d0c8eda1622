#include "SelectSavePath.h"

#include "Log.h"
#include "RyFileUtils.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/Clock.h"
#include "foundation/HistoryFileUtils.h"
#include "foundation/Utils.h"
#include "recorder/RecordParameter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
const char* const kLogTag = "SelectSavePath";
// Progress and cancel take effect between chunks; a small chunk keeps both prompt.
const qint64 kCopyChunkBytes = 4096;
// Room the target's file system must have beyond the recording itself, for the folder entry and
// the file's own metadata.
const qint64 kFreeSpaceMarginBytes = 5120;
// Names tried in one folder before giving up: far more recordings than one second can produce.
const int kMaxNameAttempts = 1000;
const QString kStampFormat = QStringLiteral("yy-MM-dd_hh-mm-ss");
const QString kDurationFormat = QStringLiteral("hh:mm:ss");
// What the preview stores for a sound recording whose length it could not tell.
const QString kUnknownAudioDuration = QStringLiteral("00:00:00");

// How one attempt to place the recording under one name ended.
enum class Placement {
    Placed,
    NameTaken, // a file of that name exists: the next name may be free
    SourceUnreadable, // no folder can help
    TargetFailed, // the folder's file system refused: another folder may work
    Cancelled,
};

// The worker's counters and flag, lent to the copy.
struct CopyProgress {
    std::atomic<qint64>& total;
    std::atomic<qint64>& copied;
    const std::atomic<bool>& cancelled;
};

// What the recordings list shows of a recording, apart from its measured length.
struct EntryKind {
    QString prefix;
    QString extension;
    int type = HistoryFileType_Video;
    QString resolution;
};

QString pictureSizeText(const QRect& rect)
{
    // QRect's width and height count both edges, as the text wants.
    return QStringLiteral("%1*%2").arg(rect.width()).arg(rect.height());
}

EntryKind entryKind(const QString& in, const QString& suffix)
{
    RecordParameter* recording = RecordParameter::instance();
    if (recording->isOnlyRecordCamera())
        return { QStringLiteral("Camera_"), suffix, HistoryFileType_Video, pictureSizeText(Utils::getVideoRect(in)) };
    if (recording->getVideoEnable() || recording->isWindowRecord()) {
        const QString extension = recording->usedVideoFmt() == RP_M4V ? QStringLiteral("m4v") : suffix;
        return { QStringLiteral("Video_"), extension, HistoryFileType_Video, pictureSizeText(Utils::getVideoRect(in)) };
    }
    return { QStringLiteral("Audio_"), suffix, HistoryFileType_Audio, QString() };
}

QString sizeText(qint64 bytes)
{
    double value = 0.0;
    const QString unit = Utils::getUtilOfSize(bytes, value);
    return QString::asprintf("%.2f", value) + unit;
}

// "Video_24-03-05_14-07-09.mp4", then "Video_24-03-05_14-07-09(1).mp4" and so on.
QString candidatePath(const QString& folder, const QString& baseName, const QString& extension, int attempt)
{
    QString name = baseName;
    if (attempt > 0)
        name += QStringLiteral("(%1)").arg(attempt);
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return folder + QLatin1Char('/') + name;
}

QString unreadableMessage(const QString& path)
{
    return QObject::tr("The recording \"%1\" cannot be read. It was not saved.").arg(path);
}

bool isReadableFile(const QString& path)
{
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

// Copies src into a file dst that this call creates, never into an existing one. The target is
// complete on disk when Placed is returned; on any other result no part of it is left.
Placement copyToNewFile(const QString& src, const QString& dst, CopyProgress progress)
{
    Log(kLogTag, 1, "copy file");
    progress.total = 0;
    progress.copied = 0;
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        Log(kLogTag, 2, "cannot read %s: %s", qUtf8Printable(src), qUtf8Printable(in.errorString()));
        return Placement::SourceUnreadable;
    }
    QFile out(dst);
    // Unbuffered, so that each write's result is the file system's own answer for that chunk.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const QFileInfo existing(dst);
        if (existing.exists() || existing.isSymLink())
            return Placement::NameTaken;
        Log(kLogTag, 2, "cannot create %s: %s", qUtf8Printable(dst), qUtf8Printable(out.errorString()));
        return Placement::TargetFailed;
    }
    const qint64 totalBytes = in.size();
    progress.total = totalBytes;
    Log(kLogTag, 1, "fileSize %lld", totalBytes);

    QByteArray chunk(int(kCopyChunkBytes), Qt::Uninitialized);
    qint64 copiedBytes = 0;
    for (;;) {
        if (progress.cancelled) {
            Log(kLogTag, 1, "copy cancelled after %lld of %lld bytes", copiedBytes, totalBytes);
            out.remove();
            return Placement::Cancelled;
        }
        const qint64 readBytes = in.read(chunk.data(), chunk.size());
        if (readBytes == 0)
            break;
        if (readBytes < 0) {
            Log(kLogTag, 2, "reading %s failed: %s", qUtf8Printable(src), qUtf8Printable(in.errorString()));
            out.remove();
            return Placement::SourceUnreadable;
        }
        const qint64 writtenBytes = out.write(chunk.constData(), readBytes);
        if (writtenBytes != readBytes) {
            // A short write carries no error text of its own: the next write would give it.
            Log(kLogTag, 2, "writing %s failed after %lld bytes: %lld of %lld bytes written (%s)", qUtf8Printable(dst),
                copiedBytes, writtenBytes, readBytes, qUtf8Printable(out.errorString()));
            out.remove();
            return Placement::TargetFailed;
        }
        copiedBytes += readBytes;
        progress.copied = copiedBytes;
    }
    if (copiedBytes != totalBytes) {
        // The recording changed while it was copied: what was read is not the recording.
        Log(kLogTag, 2, "copyFile false: read %lld of %lld bytes", copiedBytes, totalBytes);
        out.remove();
        return Placement::SourceUnreadable;
    }
    const bool onDisk = out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!onDisk || out.error() != QFileDevice::NoError || QFileInfo(dst).size() != totalBytes) {
        Log(kLogTag, 2, "copyFile false: %s is not complete on disk", qUtf8Printable(dst));
        out.remove();
        return Placement::TargetFailed;
    }
    Log(kLogTag, 1, "copyFile succcess");
    return Placement::Placed;
}

// Renames src to dst without ever replacing an existing file. Where the rename cannot be made
// (another file system, or one that cannot refuse to replace), the recording is copied instead
// and the source stays for the preview's clean-up.
Placement moveToNewFile(const QString& src, const QString& dst, CopyProgress progress)
{
    const QByteArray from = QFile::encodeName(src);
    const QByteArray to = QFile::encodeName(dst);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Placement::Placed;
    const int error = errno;
    if (error == EEXIST)
        return Placement::NameTaken;
    if (error == EXDEV || error == EINVAL)
        return copyToNewFile(src, dst, progress);
    Log(kLogTag, 2, "rename %s to %s failed: %s", from.constData(), to.constData(), std::strerror(error));
    return isReadableFile(src) ? Placement::TargetFailed : Placement::SourceUnreadable;
}

QString durationText(double durationS)
{
    return QTime(0, 0).addSecs(int(qMax(0.0, durationS))).toString(kDurationFormat);
}
} // namespace

SelectSavePath::SelectSavePath() = default;

void SelectSavePath::saveWork(QString in, QString out)
{
    if (!isReadableFile(in)) {
        Log(kLogTag, 2, "recording %s is missing or cannot be read", qUtf8Printable(in));
        emit sigSaveFailed(unreadableMessage(in));
        return;
    }
    const QFileInfo source(in);
    const QString folder = out.isEmpty() ? Utils::getVideoOutputPath() : out;
    const QString stamp = Clock::now().toString(kStampFormat);
    EntryKind kind = entryKind(in, source.suffix());
    const QString baseName = kind.prefix + stamp;
    const qint64 bytes = source.size();
    const QString size = sizeText(bytes);
    const double durationS = Utils::getMediaDuration(in);
    if (source.suffix() == QLatin1String("gif")) {
        // A GIF file's picture may be scaled down; the list shows what was recorded.
        kind.resolution = pictureSizeText(RecordParameter::instance()->getVideoRect());
        Log(kLogTag, 1, "save gif size= %s", qUtf8Printable(kind.resolution));
    }
    if (m_cancelled)
        return;

    if (!RyFileUtils::isFolderPathWritable(folder)) {
        Log(kLogTag, 2, "path is not writable: %s", qUtf8Printable(folder));
        emit sigPathFailed(QObject::tr("\"%1\" is not writable, please select another one.").arg(folder));
        return;
    }
    bool freeKnown = false;
    const qint64 freeBytes = Utils::freeDiskSize(candidatePath(folder, baseName, kind.extension, 0), freeKnown);
    if (freeBytes < bytes + kFreeSpaceMarginBytes) {
        Log(kLogTag, 2, "disk size smaller than file size %lld < %lld (measured: %d)", freeBytes, bytes, freeKnown);
        emit sigPathFailed(QObject::tr(
            "No enough free space to save the video. You can choose another path, or clear the disk space."));
        return;
    }

    const bool move = Utils::isSameStorage(in, folder);
    const CopyProgress progress { m_total, m_copied, m_cancelled };
    Placement placement = Placement::NameTaken;
    QString target;
    for (int attempt = 0; attempt < kMaxNameAttempts && placement == Placement::NameTaken; ++attempt) {
        target = candidatePath(folder, baseName, kind.extension, attempt);
        placement = move ? moveToNewFile(in, target, progress) : copyToNewFile(in, target, progress);
    }
    if (placement != Placement::Placed) {
        if (m_cancelled)
            return;
        if (placement == Placement::SourceUnreadable) {
            emit sigSaveFailed(unreadableMessage(in));
            return;
        }
        Log(kLogTag, 2, move ? "Move file Failed! %s" : "copy file Failed! %s", qUtf8Printable(target));
        emit sigPathFailed(QObject::tr("File exported failed! You can choose another path, or clear the disk space."));
        return;
    }

    Utils::setVideoOutputPath(folder);
    QString duration = durationText(durationS);
    if (kind.type == HistoryFileType_Audio) {
        // The preview stores the trimmed length of a sound recording before converting it; the
        // measured one stands in when it could not tell.
        const QString stored = Settings::text(SettingsKeys::kAudioDuration);
        if (!stored.isEmpty() && stored != kUnknownAudioDuration)
            duration = stored;
    }
    Log(kLogTag, 1, "saved %s (%s, %s, %s)", qUtf8Printable(target), qUtf8Printable(kind.resolution),
        qUtf8Printable(duration), qUtf8Printable(size));
    emit completed(target, kind.type, kind.resolution, duration, size);
}

bool SelectSavePath::copyFile(const QString& src, const QString& dst)
{
    return copyToNewFile(src, dst, { m_total, m_copied, m_cancelled }) == Placement::Placed;
}

double SelectSavePath::getUpdateProgress() const
{
    const qint64 totalBytes = m_total;
    return totalBytes > 0 ? double(m_copied) / double(totalBytes) : 0.0;
}

void SelectSavePath::cancel()
{
    m_cancelled = true;
}
