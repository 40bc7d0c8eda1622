/*
 * Finds, repairs and deletes the WAV tracks of the last audio recording, and guards them while a
 * recorder writes. The files on disk are the record of what exists, so queries look there each
 * time; the kept range and the claim on the files live in the engine context. A recorder takes a
 * Lease, clears the old tracks through it and holds it until its own end, during which Restore()
 * and Delete() refuse to act.
 */
#include "audio/AudioRecordFiles.h"

#include "Log.h"
#include "audio/WavFile.h"
#include "core/EngineContext.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Whether a recorder of the open engine writes the files now.
bool beingWritten()
{
    // Asks with current() rather than require(); without a context nothing counts as being
    // written.
    const std::shared_ptr<screencast::EngineContext> context = screencast::EngineContext::current();
    return context && context->audioFilesTaken();
}

void removeTracks()
{
    // The range belongs to the old recording and must not be applied to the next one, so it goes
    // first.
    screencast::audio::AudioRecordFiles::ForgetKeptRange();
    for (const QString& path : screencast::audio::AudioRecordFiles::Tracks()) {
        if (!QFile::remove(path))
            Log("Screencast", 2, "cannot delete %s", qUtf8Printable(path));
    }
}

} // namespace

QString screencast::audio::AudioRecordFiles::Folder()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vudorave-audio");
    // Created on each request, so a path built from the folder can be written to even after the
    // cache was cleared.
    QDir().mkpath(folder);
    return folder;
}

QString screencast::audio::AudioRecordFiles::SystemSoundPath()
{
    return Folder() + QStringLiteral("/system-sound.wav");
}

QString screencast::audio::AudioRecordFiles::MicrophonePath()
{
    return Folder() + QStringLiteral("/microphone.wav");
}

QStringList screencast::audio::AudioRecordFiles::Tracks()
{
    QStringList tracks;
    for (const QString& path : { SystemSoundPath(), MicrophonePath() }) {
        if (QFile::exists(path))
            tracks << path;
    }
    return tracks;
}

double screencast::audio::AudioRecordFiles::DurationSeconds()
{
    double seconds = 0.0;
    // The longest track counts: 12.0 s and 12.5 s give 12.5, and no tracks leave 0.
    for (const QString& path : Tracks())
        seconds = std::max(seconds, WavFile::DurationSeconds(path));
    return seconds;
}

bool screencast::audio::AudioRecordFiles::Restore()
{
    if (beingWritten()) {
        Log("Screencast", 2, "the audio recording is still being written; nothing to restore");
        return false;
    }
    bool restored = false;
    for (const QString& path : Tracks()) {
        // A file whose header cannot be repaired is passed over, and the other track may still
        // make the restore succeed.
        if (!WavFile::RepairHeader(path)) {
            Log("Screencast", 2, "%s is no audio recording of this program", qUtf8Printable(path));
            continue;
        }
        // A repaired file without sound does not count; once one track has sound, the answer stays
        // true.
        restored = restored || WavFile::DurationSeconds(path) > 0.0;
    }
    Log("Screencast", 1, "audio recording restored: %s", restored ? "yes" : "nothing there");
    return restored;
}

bool screencast::audio::AudioRecordFiles::Delete()
{
    if (beingWritten()) {
        Log("Screencast", 2, "the audio recording is being written; its files stay");
        return false;
    }
    // A file that cannot be removed is logged there and does not change the answer, which tells
    // only that no recorder held the files.
    removeTracks();
    return true;
}

void screencast::audio::AudioRecordFiles::SetKeptRange(KeptRange range)
{
    // Without an open engine the range is dropped silently.
    if (const std::shared_ptr<EngineContext> context = EngineContext::current())
        context->setKeptRange(range);
}

void screencast::audio::AudioRecordFiles::ForgetKeptRange()
{
    if (const std::shared_ptr<EngineContext> context = EngineContext::current())
        context->setKeptRange(std::nullopt);
}

std::optional<screencast::KeptRange> screencast::audio::AudioRecordFiles::LastKeptRange()
{
    const std::shared_ptr<EngineContext> context = EngineContext::current();
    return context ? context->keptRange() : std::nullopt;
}

// m_held is worked out from m_context, so the context must stay declared first in the class.
screencast::audio::AudioRecordFiles::Lease::Lease()
    : m_context(EngineContext::require("scAudioRecord"))
    , m_held(m_context && m_context->takeAudioFiles())
{
}

void screencast::audio::AudioRecordFiles::Lease::removeLastRecording()
{
    // Goes to removeTracks() directly, because Delete() refuses while the files are taken, which
    // includes by this holder.
    if (m_held)
        removeTracks();
}

screencast::audio::AudioRecordFiles::Lease::~Lease()
{
    // Returned to the context that granted it, which the lease has kept alive, and only if the
    // claim succeeded; otherwise another recorder's claim would be dropped.
    if (m_held)
        m_context->returnAudioFiles();
}
