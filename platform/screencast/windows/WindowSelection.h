#pragma once

#include "windows/TopLevelWindows.h"

namespace screencast {

// The smallest window that a recording of it alone can take: the program never
// records a side shorter than this.
constexpr double kSmallestRecordableSidePx = 64.0;

// The windows one enumeration kind (a WindowFindKind) returns, in the given order:
// - recordable: other processes' normal windows and dialogs that the user sees now (the program's
//   own, such as the window picker, are never among the windows to record);
// - all top-level: every client window, this process's included, also tool and utility windows
//   and minimised ones;
// - single window: the recordable windows that are large enough to record alone.
// An unknown kind selects nothing.
QVector<WindowItem> SelectWindows(
    const QVector<TopLevelWindow>& windows, int kind, const CRect& screen, int ownProcessId);

} // namespace screencast
