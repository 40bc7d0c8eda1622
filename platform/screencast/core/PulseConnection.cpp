/*
 * Talks to the PulseAudio server and turns its asynchronous replies into calls that block. open
 * connects and waits until the context is ready; devices sends three queries, each waited for by
 * finish while callbacks on the mainloop's own thread fill in the answer. subscribe stores
 * handlers that later run on that same thread. The context is used under the mainloop lock once
 * the thread runs, and waiting releases that lock so callbacks can come in.
 */
#include "core/PulseConnection.h"

#include "Log.h"

using screencast::PulseConnection;
using screencast::PulseDevices;
using screencast::PulseSink;
using screencast::PulseSource;

QVector<PulseSource> PulseDevices::inputs() const
{
    QVector<PulseSource> found;
    for (const PulseSource& source : sources) {
        if (!source.isMonitor)
            found.append(source);
    }
    return found;
}

// Recording what the default sink plays means reading its monitor source. The result is empty when
// no listed sink bears the default's name.
QString PulseDevices::systemSoundSource() const
{
    for (const PulseSink& sink : sinks) {
        if (sink.name == defaultSink)
            return sink.monitorSource;
    }
    return QString();
}

QString PulseDevices::microphoneSource() const
{
    // Monitors are left out first, so a default source that is a monitor is never taken for a
    // microphone: the first real input is used instead, or an empty name when there is none.
    const QVector<PulseSource> candidates = inputs();
    for (const PulseSource& source : candidates) {
        if (source.name == defaultSource)
            return source.name;
    }
    return candidates.isEmpty() ? QString() : candidates.first().name;
}

bool screencast::operator==(const PulseSink& a, const PulseSink& b)
{
    return a.name == b.name && a.description == b.description && a.monitorSource == b.monitorSource;
}

bool screencast::operator==(const PulseSource& a, const PulseSource& b)
{
    return a.name == b.name && a.description == b.description && a.isMonitor == b.isMonitor;
}

PulseConnection::Lock::Lock(pa_threaded_mainloop* mainloop)
    : m_mainloop(mainloop)
{
    pa_threaded_mainloop_lock(m_mainloop);
}

PulseConnection::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(m_mainloop);
}

void PulseConnection::MainloopDeleter::operator()(pa_threaded_mainloop* mainloop) const
{
    // The destructor has already stopped the loop by then; stopping it again does nothing.
    pa_threaded_mainloop_stop(mainloop);
    pa_threaded_mainloop_free(mainloop);
}

void PulseConnection::ContextDeleter::operator()(pa_context* context) const
{
    pa_context_unref(context);
}

std::unique_ptr<PulseConnection> PulseConnection::open(const char* clientName)
{
    std::unique_ptr<PulseConnection> connection(new PulseConnection);
    if (!connection->connect(clientName))
        return nullptr;
    return connection;
}

// On failure it leaves whatever was built so far in the members; open then drops the object, and
// the destructor copes with missing parts.
bool PulseConnection::connect(const char* clientName)
{
    m_mainloop.reset(pa_threaded_mainloop_new());
    if (!m_mainloop)
        return false;
    m_context.reset(pa_context_new(pa_threaded_mainloop_get_api(m_mainloop.get()), clientName));
    if (!m_context)
        return false;
    // No lock is needed up to the start of the loop, as no other thread exists yet.
    pa_context_set_state_callback(m_context.get(), &PulseConnection::onContextState, this);
    // No autospawn: a recorder must not start a sound server behind the user's back.
    if (pa_context_connect(m_context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        Log("Screencast", 2, "sound server: %s", pa_strerror(pa_context_errno(m_context.get())));
        return false;
    }
    if (pa_threaded_mainloop_start(m_mainloop.get()) < 0)
        return false;
    Lock lock(m_mainloop.get());
    // The state is checked before each wait, since the context may have become ready before the
    // lock was taken; a signal sent by then would not come again.
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context.get());
        if (state == PA_CONTEXT_READY)
            return true;
        // Good states are the steps towards ready and ready itself; failed and terminated are not.
        if (!PA_CONTEXT_IS_GOOD(state)) {
            Log("Screencast", 1, "no sound server: %s", pa_strerror(pa_context_errno(m_context.get())));
            return false;
        }
        // Gives up the lock while asleep; onContextState signals on every state change.
        pa_threaded_mainloop_wait(m_mainloop.get());
    }
}

PulseConnection::~PulseConnection()
{
    if (!m_mainloop)
        return;
    // The lock must be released at the end of this block: stopping the loop joins its thread,
    // which may itself need the lock.
    if (m_context) {
        Lock lock(m_mainloop.get());
        // Cleared before the disconnect, whose own state change would otherwise call back into an
        // object being destroyed.
        pa_context_set_state_callback(m_context.get(), nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context.get(), nullptr, nullptr);
        pa_context_disconnect(m_context.get());
    }
    // The loop's thread must be gone before the context is freed.
    pa_threaded_mainloop_stop(m_mainloop.get());
}

void PulseConnection::onContextState(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    // While connect is still waiting m_onLost is empty, so a failed first connection is reported
    // by connect alone. Later a loss is passed on once.
    if (state == PA_CONTEXT_FAILED && connection->m_onLost && !connection->m_lostReported) {
        connection->m_lostReported = true;
        Log("Screencast", 2, "the sound server went away: %s", pa_strerror(pa_context_errno(context)));
        // Runs on the mainloop's thread with its lock held, so the handler must not call back into
        // anything that waits for the server.
        connection->m_onLost();
    }
    // Wakes connect, and also finish, which would otherwise wait for a reply that a lost server
    // cannot send.
    pa_threaded_mainloop_signal(connection->m_mainloop.get(), 0);
}

// Not to be called from the subscribe handlers: the lock may not be taken on the mainloop's own
// thread.
bool PulseConnection::isAlive() const
{
    Lock lock(m_mainloop.get());
    return pa_context_get_state(m_context.get()) == PA_CONTEXT_READY;
}

// Waits for one request and takes over its reference. The caller must hold the lock; a null
// operation, meaning that the request could not be sent, counts as failed.
bool PulseConnection::finish(pa_operation* operation)
{
    if (!operation)
        return false;
    pa_operation_set_state_callback(
        operation,
        [](pa_operation*, void* mainloop) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(mainloop), 0);
        },
        m_mainloop.get());
    // Looped because the info callbacks signal too, before the operation is done, and because the
    // connection may be lost meanwhile.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING
        && pa_context_get_state(m_context.get()) == PA_CONTEXT_READY)
        pa_threaded_mainloop_wait(m_mainloop.get());
    // A cancelled operation has ended as well, but without its answer.
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

namespace {

// What the info callbacks fill while the caller waits.
struct DevicesQuery {
    pa_threaded_mainloop* mainloop = nullptr;
    PulseDevices devices;
};

QString fromPulse(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* query = static_cast<DevicesQuery*>(userdata);
    // Null when the query failed; both defaults then stay empty.
    if (info) {
        query->devices.defaultSink = fromPulse(info->default_sink_name);
        query->devices.defaultSource = fromPulse(info->default_source_name);
    }
    pa_threaded_mainloop_signal(query->mainloop, 0);
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int last, void* userdata)
{
    auto* query = static_cast<DevicesQuery*>(userdata);
    // Called once for each sink, then a final time with last set and no info to read.
    if (info && !last)
        query->devices.sinks.append(
            PulseSink { fromPulse(info->name), fromPulse(info->description), fromPulse(info->monitor_source_name) });
    if (last)
        pa_threaded_mainloop_signal(query->mainloop, 0);
}

void onSourceInfo(pa_context*, const pa_source_info* info, int last, void* userdata)
{
    auto* query = static_cast<DevicesQuery*>(userdata);
    if (info && !last)
        query->devices.sources.append(PulseSource {
            // A monitor source carries the index of the sink it listens to; a real input has
            // PA_INVALID_INDEX there.
            fromPulse(info->name), fromPulse(info->description), info->monitor_of_sink != PA_INVALID_INDEX });
    if (last)
        pa_threaded_mainloop_signal(query->mainloop, 0);
}

} // namespace

std::optional<PulseDevices> PulseConnection::devices()
{
    // Waiting here would block the very thread that has to deliver the replies.
    if (pa_threaded_mainloop_in_thread(m_mainloop.get())) {
        Log("Screencast", 2, "sound devices asked for on the sound server's own thread");
        return std::nullopt;
    }
    DevicesQuery query;
    query.mainloop = m_mainloop.get();
    Lock lock(m_mainloop.get());
    pa_context* context = m_context.get();
    // The queries run one after another, and the first failure skips the rest, so a partly filled
    // list is not returned.
    if (!finish(pa_context_get_server_info(context, &onServerInfo, &query))
        || !finish(pa_context_get_sink_info_list(context, &onSinkInfo, &query))
        || !finish(pa_context_get_source_info_list(context, &onSourceInfo, &query)))
        return std::nullopt;
    return query.devices;
}

void PulseConnection::onSubscription(pa_context*, pa_subscription_event_type_t, uint32_t, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    if (connection->m_onChange)
        connection->m_onChange();
}

bool PulseConnection::subscribe(std::function<void()> onChange, std::function<void()> onLost)
{
    // The handlers are read on the mainloop's thread, so they are replaced only under its lock.
    Lock lock(m_mainloop.get());
    m_onChange = std::move(onChange);
    m_onLost = std::move(onLost);
    pa_context_set_subscribe_callback(m_context.get(), &PulseConnection::onSubscription, this);
    // Server events are included because a change of the default sink or source is reported as
    // one.
    const auto mask
        = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
    // No success callback is needed: finish watches the operation's state itself.
    return finish(pa_context_subscribe(m_context.get(), mask, nullptr, nullptr));
}
