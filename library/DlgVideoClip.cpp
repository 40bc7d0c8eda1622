#include "DlgVideoClip.h"

#include "Log.h"
#include "RySettings.h"
#include "SettingsKeys.h"
#include "foundation/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
const char* const kLogTag = "DlgVideoClip";
// Names tried in one folder before giving up: far more recordings than one second can produce.
const int kMaxNameAttempts = 1000;
const qint64 kCopyChunkBytes = 1024 * 1024;

QString defaultOutputFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Vuviro Vudorave");
}

// "Video_24-03-05_14-07-09.mp4", then "Video_24-03-05_14-07-09(1).mp4" and so on for later attempts.
QString candidatePath(const QString& folder, const QString& baseName, const QString& suffix, int attempt)
{
    QString name = baseName;
    if (attempt > 0)
        name += QStringLiteral("(%1)").arg(attempt);
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return folder + QLatin1Char('/') + name;
}

enum class PlaceResult { Placed, TargetExists, Failed };

// Copies source to a new file target (never an existing one) and deletes the source only once the
// whole copy is on disk. A failed copy leaves no partial target behind.
PlaceResult copyThenDelete(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        Log(kLogTag, 2, "cannot read %s: %s", qUtf8Printable(source), qUtf8Printable(in.errorString()));
        return PlaceResult::Failed;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFileInfo::exists(target))
            return PlaceResult::TargetExists;
        Log(kLogTag, 2, "cannot create %s: %s", qUtf8Printable(target), qUtf8Printable(out.errorString()));
        return PlaceResult::Failed;
    }
    const qint64 total = in.size();
    qint64 copied = 0;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunkBytes);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        copied += chunk.size();
    }
    ok = ok && copied == total && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    ok = ok && out.error() == QFileDevice::NoError && QFileInfo(target).size() == total;
    if (!ok) {
        Log(kLogTag, 2, "copy to %s failed after %lld of %lld bytes", qUtf8Printable(target), copied, total);
        out.remove();
        return PlaceResult::Failed;
    }
    if (!in.remove())
        Log(kLogTag, 2, "copied, but the temporary file %s stays: %s", qUtf8Printable(source),
            qUtf8Printable(in.errorString()));
    return PlaceResult::Placed;
}

// Moves source to target without ever replacing an existing file: a rename on one file system,
// a verified copy across file systems.
PlaceResult moveFile(const QString& source, const QString& target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return PlaceResult::Placed;
    const int error = errno;
    if (error == EEXIST)
        return PlaceResult::TargetExists;
    // EXDEV: another file system; EINVAL: a file system that cannot refuse to replace in a rename.
    if (error == EXDEV || error == EINVAL || error == ENOSYS)
        return copyThenDelete(source, target);
    Log(kLogTag, 2, "rename %s to %s failed: %s", from.constData(), to.constData(), std::strerror(error));
    return PlaceResult::Failed;
}
} // namespace

DlgVideoClip::DlgVideoClip(QString path, MainWindowBase* frame, QWidget* parent, bool isVideo, bool saveAtOnce)
    : RyDialogBase(parent)
    , m_path(std::move(path))
    , m_frame(frame)
    , m_isVideo(isVideo)
    , m_saveAtOnce(saveAtOnce)
{
    postCreateDerivedDialog(true, false, nullptr);
}

int DlgVideoClip::exec()
{
    Log(kLogTag, 1, "place recording %s (video:%d, save at once:%d)", qUtf8Printable(m_path), m_isVideo, m_saveAtOnce);
    const QString placed = placeRecording();
    const int result = placed.isEmpty() ? Rejected : Accepted;
    if (placed.isEmpty())
        Log(kLogTag, 2, "recording not placed, it stays at %s", qUtf8Printable(m_path));
    else
        Log(kLogTag, 1, "recording saved as %s", qUtf8Printable(placed));
    done(result);
    return result;
}

QString DlgVideoClip::placeRecording() const
{
    const QFileInfo source(m_path);
    if (!source.isFile()) {
        Log(kLogTag, 2, "no recording at %s", qUtf8Printable(m_path));
        return QString();
    }
    QString folder = RySettings::applicationParam(SettingsKeys::kVideoFolder).toString();
    if (folder.isEmpty())
        folder = defaultOutputFolder();
    if (!QDir().mkpath(folder)) {
        Log(kLogTag, 2, "cannot create the output folder %s", qUtf8Printable(folder));
        return QString();
    }
    const QString baseName = (m_isVideo ? QStringLiteral("Video_") : QStringLiteral("Audio_"))
        + Clock::now().toString(QStringLiteral("yy-MM-dd_hh-mm-ss"));
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        const QString target = candidatePath(folder, baseName, source.suffix(), attempt);
        if (QFileInfo::exists(target))
            continue;
        switch (moveFile(m_path, target)) {
        case PlaceResult::Placed:
            return target;
        case PlaceResult::Failed:
            return QString();
        case PlaceResult::TargetExists:
            break;
        }
    }
    Log(kLogTag, 2, "no free name for %s in %s", qUtf8Printable(baseName), qUtf8Printable(folder));
    return QString();
}
