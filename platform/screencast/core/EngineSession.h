#pragma once

#include <mutex>

class CDeviceNotifies;

namespace screencast {

// Whether the engine is open, and the receiver of its device notices. Read by
// the engine's worker threads too, hence the lock.
class EngineSession {
public:
    static EngineSession& instance();

    // False when the engine is already open.
    bool open(CDeviceNotifies* notifies);
    // False when the engine was not open.
    bool close();
    CDeviceNotifies* notifies() const;

private:
    EngineSession() = default;

    mutable std::mutex m_mutex;
    bool m_open = false;
    CDeviceNotifies* m_notifies = nullptr;
};

} // namespace screencast
