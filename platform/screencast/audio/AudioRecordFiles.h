#pragma once

#include "core/KeptRange.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace screencast {
class EngineContext;
}

namespace screencast::audio::AudioRecordFiles {

// The engine keeps the last audio-only recording in its own folder, one
// lossless WAV file per source, both of the same length: the player, the
// duration query and the converter read them after the recorder is gone.
QString Folder();
QString SystemSoundPath(); // the player's source 0
QString MicrophonePath(); // the player's source 1
// The tracks of the last recording that are there, system sound first.
QStringList Tracks();

// Seconds of sound in the last recording; 0 without one.
double DurationSeconds();
// Makes the files of a recording that was cut short (the program ended while it
// ran) readable again. True when a recording with sound is there.
bool Restore();
// False, keeping the files, while a recorder writes them.
bool Delete();

// The part of the last recording the user chose to keep in the audio player;
// the converter writes only that. Forgotten with the recording, and when the
// engine closes: the open engine holds it, and without one none is kept.
using screencast::KeptRange;
void SetKeptRange(KeptRange range);
void ForgetKeptRange();
std::optional<KeptRange> LastKeptRange();

// Held by the recorder that writes the files; only one at a time.
class Lease {
public:
    // isHeld() is false when another recorder writes them or the engine is not open.
    Lease();
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    bool isHeld() const { return m_held; }
    // The holder's new recording replaces the last one.
    void removeLastRecording();

private:
    const std::shared_ptr<EngineContext> m_context;
    const bool m_held;
};

} // namespace screencast::audio::AudioRecordFiles
