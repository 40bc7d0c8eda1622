#pragma once

#include "engine/CBasePtr.h"
#include "engine/EngineObjects.h"
#include "foundation/Singleton.h"

#include <QList>
#include <QPoint>

// Answers what window recording asks about windows: which one is this program's webcam recorder
// window, and whether the chosen windows are still visible. Holds the engine's last window list
// until the next enumeration replaces it. UI thread only.
class WindowListManger : private Singleton<WindowListManger> {
public:
    using Singleton::instance;
    using Singleton::release;

    // The id of this process's window titled "Webcam Recorder", 0 when there is none.
    int getCameraWinId();
    QList<int> getWindowsList();
    QPoint getWindowQPoint(int id);
    // Reports the last listed window with that id: its process id and its desktop.
    void getWindowsRect(int id, int& processId, int& desktop);
    // With firstOnly, whether the first window is visible; otherwise whether any of them is.
    bool chechWindowVisible(const QList<int>& ids, bool firstOnly);

private:
    WindowListManger() = default;
    CWindowListObject* enumerate(int kind);

    friend class Singleton<WindowListManger>;
    CBasePtr<CWindowListObject> m_windows;
};
