#include "core/EngineSession.h"

#include "core/DeviceMonitor.h"
#include "core/Displays.h"
#include "Log.h"
#include "engine/ScreenCast.h"

extern "C" {
#include <libavutil/log.h>
}

using screencast::EngineSession;
using screencast::SelectedDisplay;

EngineSession& EngineSession::instance()
{
    static EngineSession session;
    return session;
}

bool EngineSession::open(CDeviceNotifies* notifies)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_open)
        return false;
    m_open = true;
    m_notifies = notifies;
    return true;
}

bool EngineSession::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open)
        return false;
    m_open = false;
    m_notifies = nullptr;
    return true;
}

CDeviceNotifies* EngineSession::notifies() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notifies;
}

int scInitialize(CDeviceNotifies* notifies)
{
    if (!EngineSession::instance().open(notifies)) {
        Log("Screencast", 2, "scInitialize: the engine is already initialised");
        return -1;
    }
    // Callbacks on engine threads convert rectangles with the selected display, so
    // a selection must exist before anything records; the program changes it later.
    SelectedDisplay::instance().select(0);
    // The engine reports what goes wrong in its own log; FFmpeg's chatter about
    // each encoder it opens would only bury that on standard error.
    av_log_set_level(AV_LOG_ERROR);
    screencast::StartDeviceMonitor(notifies);
    Log("Screencast", 1, "engine initialised, %d display(s)", GetDisplayCount());
    return 0;
}

void scUninitialize()
{
    if (!EngineSession::instance().close()) {
        Log("Screencast", 2, "scUninitialize: the engine was not initialised");
        return;
    }
    screencast::StopDeviceMonitor();
    Log("Screencast", 1, "engine uninitialised");
}
