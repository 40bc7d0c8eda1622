#pragma once

#include "audio/PulseConnection.h"

#include <optional>

namespace screencast::audio {

// The engine's answers about the sound server's devices, through one shared
// connection that is made on first use and made again after the server went away.
// Not to be called on a sound-server thread.
std::optional<PulseDevices> CurrentSoundDevices();

} // namespace screencast::audio
