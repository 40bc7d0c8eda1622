#pragma once

#include "foundation/OSServiceUtils.h"

#include <optional>

// The desktop's settings programs that take the place of the system's mouse, sound, display and
// camera panes. Each pane has a short list of programs, one per desktop; the first installed one is
// used.
namespace SystemSettingsPanes {

enum Pane { Mouse, Sound, Displays, Camera };

// The pane where the user looks after what a permission needs here; nullopt where no settings
// program governs it (the screen is the X server's, or the desktop asks for it each time).
std::optional<Pane> paneFor(Privacy_Setting permission);

// The program that opens the pane here; nullopt when none is installed.
std::optional<OSServiceUtils::DesktopCommand> commandFor(Pane pane);
// Starts the pane's program apart from this one; false (logged) when none is installed or it
// could not start.
bool open(Pane pane);

} // namespace SystemSettingsPanes
