/*
 * Keeps one static connection, replaced when it is no longer alive, and holds the mutex through
 * the query as well, so callers take turns.
 */
#include "audio/SoundServer.h"

#include <memory>
#include <mutex>

std::optional<screencast::audio::PulseDevices> screencast::audio::CurrentSoundDevices()
{
    static std::mutex mutex;
    static std::unique_ptr<PulseConnection> connection;
    std::lock_guard<std::mutex> lock(mutex);
    if (!connection || !connection->isAlive())
        connection = PulseConnection::open("Vudorave devices");
    if (!connection)
        return std::nullopt;
    return connection->devices();
}
