#pragma once

#include "foundation/OSServiceUtils.h"

#include <optional>

// The desktop's settings programs that take the place of the system's mouse, sound and display
// panes. Each pane has a short list of programs, one per desktop; the first installed one is used.
namespace SystemSettingsPanes {

enum Pane { Mouse, Sound, Displays };

// The program that opens the pane here; nullopt when none is installed.
std::optional<OSServiceUtils::DesktopCommand> commandFor(Pane pane);
// Starts the pane's program apart from this one; false (logged) when none is installed or it
// could not start.
bool open(Pane pane);

} // namespace SystemSettingsPanes
