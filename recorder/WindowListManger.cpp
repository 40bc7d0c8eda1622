/*
 * Each list query makes the engine enumerate windows afresh through enumerate(), which keeps the
 * list in m_windows and lends out a bare pointer that the caller walks by index before it returns.
 * Position and visibility go by window id straight to the engine functions and touch no list.
 */
#include "WindowListManger.h"

#include "Log.h"
#include "RyProductInfo.h"
#include "engine/EngineFunctions.h"

#include <QCoreApplication>

namespace {
const char* const kTag = "WindowListManger";
// The title the webcam recorder window gives itself, untranslated.
const char* const kCameraWindowTitle = "Webcam Recorder";
} // namespace

// m_windows keeps ownership, so the returned pointer holds only until the next call. It is null
// when the engine gives no list, which each caller checks before count().
CWindowListObject* WindowListManger::enumerate(int kind)
{
    // The old list goes before the engine builds a new one.
    m_windows = nullptr;
    m_windows = scFindWindow(kind);
    return m_windows.get();
}

int WindowListManger::getCameraWinId()
{
    CWindowListObject* windows = enumerate(WindowFind_AllTopLevel);
    if (!windows)
        return 0;
    const QString productName = RyProductInfo::instance()->productName("");
    const qint64 ownPid = QCoreApplication::applicationPid();
    const int count = windows->count();
    for (int i = 0; i < count; ++i) {
        const WindowItem window = windows->item(i);
        // Another program's window may carry the same title; only ours may be recorded.
        if (window.windowName != QLatin1String(kCameraWindowTitle) || window.processId != ownPid)
            continue;
        Log(kTag, 2, "appname : %s, product name : %s", qUtf8Printable(window.ownerName), qUtf8Printable(productName));
        return int(window.id);
    }
    return 0;
}

QList<int> WindowListManger::getWindowsList()
{
    QList<int> ids;
    CWindowListObject* windows = enumerate(WindowFind_Recordable);
    if (!windows)
        return ids;
    const int count = windows->count();
    for (int i = 0; i < count; ++i)
        ids.append(int(windows->item(i).id));
    return ids;
}

QPoint WindowListManger::getWindowQPoint(int id)
{
    // Ids travel as int: one above 2147483647 is negative there, and the cast back restores its 32
    // bits.
    const CRect rect = GetWindowRect(quint32(id));
    return QPoint(int(rect.left), int(rect.top));
}

void WindowListManger::getWindowsRect(int id, int& processId, int& desktop)
{
    // Zeroed first, so a missing list or an unmatched id reports 0 for both.
    processId = 0;
    desktop = 0;
    CWindowListObject* windows = enumerate(WindowFind_Recordable);
    if (!windows)
        return;
    const int count = windows->count();
    for (int i = 0; i < count; ++i) {
        const WindowItem window = windows->item(i);
        if (int(window.id) != id)
            continue;
        processId = window.processId;
        desktop = window.desktop;
    }
}

bool WindowListManger::chechWindowVisible(const QList<int>& ids, bool firstOnly)
{
    if (ids.isEmpty())
        return false;
    // For two ids of which only the second is visible, firstOnly gives false and the full search
    // true. first() needs the non-empty list ensured above.
    if (firstOnly)
        return IsWindowVisible(quint32(ids.first()));
    for (int id : ids) {
        if (IsWindowVisible(quint32(id)))
            return true;
    }
    return false;
}
