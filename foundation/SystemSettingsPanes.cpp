/*
 * Finds and starts a desktop settings program for a permission or a pane. paneFor turns a
 * permission into a pane, commands lists that pane's candidate programs with their arguments,
 * commandFor picks one of them, and open starts it. No state is kept between calls, so each open
 * searches again.
 */
#include "SystemSettingsPanes.h"

#include "Log.h"

namespace SystemSettingsPanes {
namespace {
using Command = OSServiceUtils::DesktopCommand;

QList<Command> commands(Pane pane)
{
    switch (pane) {
    case Mouse:
        return {
            { QStringLiteral("gnome-control-center"), { QStringLiteral("mouse") } },
            { QStringLiteral("systemsettings"), { QStringLiteral("kcm_mouse") } },
            { QStringLiteral("cinnamon-settings"), { QStringLiteral("mouse") } },
            { QStringLiteral("xfce4-mouse-settings"), {} },
            { QStringLiteral("mate-mouse-properties"), {} },
            { QStringLiteral("lxqt-config-input"), {} },
        };
    case Sound:
        // Order decides: with both pavucontrol and gnome-control-center installed, pavucontrol is
        // taken, even on a GNOME desktop.
        return {
            { QStringLiteral("pavucontrol"), {} },
            { QStringLiteral("gnome-control-center"), { QStringLiteral("sound") } },
            { QStringLiteral("systemsettings"), { QStringLiteral("kcm_pulseaudio") } },
            { QStringLiteral("cinnamon-settings"), { QStringLiteral("sound") } },
            { QStringLiteral("mate-volume-control"), {} },
            { QStringLiteral("pavucontrol-qt"), {} },
        };
    case Displays:
        return {
            { QStringLiteral("gnome-control-center"), { QStringLiteral("display") } },
            { QStringLiteral("systemsettings"), { QStringLiteral("kcm_kscreen") } },
            { QStringLiteral("cinnamon-settings"), { QStringLiteral("display") } },
            { QStringLiteral("xfce4-display-settings"), {} },
            { QStringLiteral("mate-display-properties"), {} },
            { QStringLiteral("lxqt-config-monitor"), {} },
            { QStringLiteral("arandr"), {} },
        };
    case Camera:
        // The single candidate means that open(Camera) returns false wherever gnome-control-center
        // is not installed.
        return {
            { QStringLiteral("gnome-control-center"), { QStringLiteral("camera") } },
        };
    }
    // Reached only by a value outside the enum, since each pane returns from its own case; a new
    // pane needs a case above.
    return {};
}
} // namespace

std::optional<Pane> paneFor(Privacy_Setting permission)
{
    switch (permission) {
    case Privacy_Camera:
        return Camera;
    case Privacy_Microphone:
        return Sound;
    case Privacy_Accessibility:
        return Mouse;
    // Displays is never returned here, so that pane is reached only by callers naming it
    // themselves.
    default:
        return std::nullopt;
    }
}

std::optional<Command> commandFor(Pane pane)
{
    return OSServiceUtils::firstCommandOnPath(commands(pane));
}

bool open(Pane pane)
{
    const std::optional<Command> command = commandFor(pane);
    if (!command) {
        Log("SystemSettingsPanes", 2, "no settings program for pane %d is installed", int(pane));
        return false;
    }
    return OSServiceUtils::startDesktopCommand(*command);
}

} // namespace SystemSettingsPanes
