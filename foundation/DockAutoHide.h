#pragma once

#include <QString>

#include <memory>

class DockSettingTool;

// The desktop's own setting that hides its panels or its dock, turned on while recording and put
// back afterwards, through the desktop's settings program: the panels' "autohide-behavior" of
// Xfce (xfconf-query), the dock extension's keys of GNOME and Ubuntu (gsettings). The values found
// before hiding are kept in the settings store before anything changes, so that a run which ends
// without putting them back has them put back by the next one.
class DockAutoHide {
public:
    // The setting of the first desktop named in desktops (XDG_CURRENT_DESKTOP's form: a colon list
    // such as "ubuntu:GNOME") that offers one. Finding it runs the desktop's tool once, briefly.
    explicit DockAutoHide(const QString& desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    ~DockAutoHide();
    DockAutoHide(const DockAutoHide&) = delete;
    DockAutoHide& operator=(const DockAutoHide&) = delete;

    // Whether this desktop offers a setting to hide its panels or its dock.
    bool isAvailable() const { return bool(m_tool); }
    // Keeps the current values, unless values kept earlier are still waiting, then hides. False,
    // with a log line, when nothing could be hidden safely.
    bool hide();

    // Puts the kept values back through the tool that changed them and forgets them; does nothing
    // when none are kept. False when some could not be put back: they stay kept for the next try.
    static bool restore();
    // Whether values are kept, that is, this program has hidden the dock and not put it back.
    static bool hasKeptValues();

private:
    std::unique_ptr<DockSettingTool> m_tool;
};
