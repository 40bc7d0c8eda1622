#pragma once

#include <QString>
#include <QVector>

#include <pulse/pulseaudio.h>

#include <functional>
#include <memory>
#include <optional>

namespace screencast {

// An output device of the sound server. Every sink has a monitor source that
// carries what is played into it.
struct PulseSink {
    QString name; // the server's unique name, the device's id
    QString description; // what users see
    QString monitorSource;
};

// An input device. Monitor sources are the sinks' echoes, not microphones.
struct PulseSource {
    QString name;
    QString description;
    bool isMonitor = false;
};

// One look at the server's devices and defaults.
struct PulseDevices {
    QVector<PulseSink> sinks;
    QVector<PulseSource> sources;
    QString defaultSink;
    QString defaultSource;

    // The sources that are real inputs (monitors left out), in the server's order.
    QVector<PulseSource> inputs() const;
    // The default sink's monitor: what the machine plays. Empty when there is none.
    QString systemSoundSource() const;
    // The default source, or the first input when the default is a monitor. Empty without inputs.
    QString microphoneSource() const;
};

bool operator==(const PulseSink& a, const PulseSink& b);
bool operator==(const PulseSource& a, const PulseSource& b);

// A connection to the sound server on its own thread (a threaded main loop).
// Synchronous calls wait on that thread and must never be made from it.
class PulseConnection {
public:
    // Null when no server answers; the server is the one the environment names.
    static std::unique_ptr<PulseConnection> open(const char* clientName);
    ~PulseConnection();

    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    bool isAlive() const;
    std::optional<PulseDevices> devices();

    // onChange runs on the connection's thread for every sink, source and server
    // event; onLost once when the server goes away. False when the server refused.
    bool subscribe(std::function<void()> onChange, std::function<void()> onLost);

    // For streams made on this connection: hold the lock around every call into
    // libpulse from another thread.
    pa_context* context() const { return m_context.get(); }
    pa_threaded_mainloop* mainloop() const { return m_mainloop.get(); }

    class Lock {
    public:
        explicit Lock(pa_threaded_mainloop* mainloop);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_mainloop;
    };

    // With the lock held: waits until the operation ends or the server goes away.
    // Takes the operation's reference. False when it did not complete.
    bool finish(pa_operation* operation);

private:
    struct MainloopDeleter {
        void operator()(pa_threaded_mainloop* mainloop) const;
    };
    struct ContextDeleter {
        void operator()(pa_context* context) const;
    };

    PulseConnection() = default;
    bool connect(const char* clientName);
    static void onContextState(pa_context* context, void* self);
    static void onSubscription(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);

    // Declared first so that it is destroyed last: the context needs the loop.
    std::unique_ptr<pa_threaded_mainloop, MainloopDeleter> m_mainloop;
    std::unique_ptr<pa_context, ContextDeleter> m_context;
    std::function<void()> m_onChange;
    std::function<void()> m_onLost;
    bool m_lostReported = false;
};

} // namespace screencast
