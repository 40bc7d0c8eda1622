#pragma once

#include <QString>

// Usage analytics: events are written to the log (tag "RYGA") while the service runs. All
// operations are static so that both RYGA::op() and RYGA::instance()->op() work.
class RYGA {
public:
    static RYGA* instance();

    static void startService(int kind);
    static void stopService();
    static bool isServiceRunning();
    // Records the run's one start-of-use event, once per process.
    static void startOneceTimeCheck();
    // Records one usage event; false when the service does not run (the event is dropped).
    static bool CEIP(const QString& category, const QString& action, int type, const QString& label, int value);

private:
    RYGA() = default;

    bool m_running = false;
    int m_kind = 0;
    bool m_onceChecked = false;
};
