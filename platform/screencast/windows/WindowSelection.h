#pragma once

#include "windows/TopLevelWindows.h"

namespace screencast {

// The smallest window that a recording of it alone can take: the program never
// records a side shorter than this.
constexpr double kSmallestRecordableSidePx = 64.0;

// The windows one enumeration kind (a WindowFindKind) returns, in the given order:
// - recordable: normal windows and dialogs the user sees now, this process's included;
// - all top-level: every client window, also tool and utility windows and minimised ones;
// - single window: the recordable windows of other processes that are large enough to record alone.
// An unknown kind selects nothing.
QVector<WindowItem> SelectWindows(
    const QVector<TopLevelWindow>& windows, int kind, const CRect& screen, int ownProcessId);

} // namespace screencast
