#pragma once

#include <QSharedMemory>
#include <QString>

// One running program per user: a shared-memory segment named after the product marks that an
// instance may run, and the setting SettingsKeys::kPid names the process that last took it. The segment is
// detached when this object goes.
class SingleInstance {
public:
    enum class Outcome {
        Acquired, // this process holds the segment (a new one, or one whose owner is gone)
        AlreadyRunning, // another instance holds the segment and still runs
        Unavailable // the segment can be neither attached nor created: the rule is skipped
    };

    explicit SingleInstance(const QString& key);

    Outcome acquire();
    // Detaches now instead of at destruction (an early end of start-up).
    void release();

    // Whether the process pid is a running instance of this program: a pid that now belongs to
    // an unrelated program (reused after a crash) must not block every later start.
    static bool isInstanceRunning(qint64 pid);

private:
    QSharedMemory m_segment;
};
