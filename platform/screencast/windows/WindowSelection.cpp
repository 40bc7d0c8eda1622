/*
 * Filters the top-level windows by enumeration kind and copies the facts of those kept into the
 * items the caller gets, without changing their order. One predicate holds the rules for the
 * different kinds.
 */
#include "windows/WindowSelection.h"

using screencast::TopLevelWindow;
using screencast::WindowRole;

namespace {

bool isApplicationWindow(const TopLevelWindow& window)
{
    // Auxiliary windows, such as menus and tool windows, fail this test just as panels do.
    return window.role == WindowRole::Normal || window.role == WindowRole::Dialog;
}

bool selects(const TopLevelWindow& window, int kind, const CRect& screen, int ownProcessId)
{
    switch (kind) {
    case WindowFind_AllTopLevel:
        return window.role != WindowRole::Panel;
    case WindowFind_Recordable:
        return isApplicationWindow(window) && screencast::IsShown(window, screen) && window.processId != ownProcessId;
    case WindowFind_SingleWindow: {
        // Right and bottom are exclusive, so the difference is the size: left 100 and right 164
        // give 64, which is just large enough.
        const double widthPx = window.bounds.right - window.bounds.left;
        const double heightPx = window.bounds.bottom - window.bounds.top;
        // Goes back through the recordable rule, so that this kind stays a subset of it when that
        // rule changes.
        return selects(window, WindowFind_Recordable, screen, ownProcessId)
            && widthPx >= screencast::kSmallestRecordableSidePx && heightPx >= screencast::kSmallestRecordableSidePx;
    }
    default:
        return false;
    }
}

} // namespace

QVector<WindowItem> screencast::SelectWindows(
    const QVector<TopLevelWindow>& windows, int kind, const CRect& screen, int ownProcessId)
{
    QVector<WindowItem> items;
    for (const TopLevelWindow& window : windows) {
        if (!selects(window, kind, screen, ownProcessId))
            continue;
        WindowItem item;
        item.id = window.id;
        item.windowName = window.title;
        item.ownerName = window.owner;
        item.processId = window.processId;
        item.desktop = window.desktop;
        items.append(item);
    }
    return items;
}
