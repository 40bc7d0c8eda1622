/*
 * Publishes one shared context for the open engine and gives out its settings, connections and
 * file leases. open() publishes the context and then starts monitoring; close() withdraws it and
 * then shuts it down. In between, callers take their own shared pointer through current() or
 * require(), so the object stays valid for them even if the engine closes meanwhile. Each group of
 * changing state has its own mutex or atomic, and the free functions at the end choose what to
 * answer when no engine is open.
 */
#include "core/EngineContext.h"

#include "Log.h"
#include "core/DeviceMonitor.h"
#include "core/XConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using screencast::EngineContext;
using screencast::RecordingPathLease;

namespace {

// The one pointer the facade starts from. Never held while calling into the program.
std::mutex openContextMutex;
std::shared_ptr<EngineContext> openContext;

} // namespace

bool EngineContext::open(CDeviceNotifies* notifies, std::function<QStringList()> cameraIds)
{
    auto context = std::make_shared<EngineContext>(notifies);
    {
        // The context is built before the lock is taken; when the engine is open already, this new
        // one is simply dropped.
        std::lock_guard<std::mutex> lock(openContextMutex);
        if (openContext)
            return false;
        openContext = context;
    }
    // Monitoring comes after publishing: the first notices may already call back into the engine.
    context->startDeviceMonitor(std::move(cameraIds));
    return true;
}

bool EngineContext::close()
{
    std::shared_ptr<EngineContext> context;
    {
        std::lock_guard<std::mutex> lock(openContextMutex);
        // Moving the pointer out empties the global, so current() gives null before the shutdown
        // begins, and a second close() returns false. The shutdown itself runs without the lock.
        context = std::move(openContext);
    }
    if (!context)
        return false;
    context->shutDown();
    return true;
}

std::shared_ptr<EngineContext> EngineContext::current()
{
    std::lock_guard<std::mutex> lock(openContextMutex);
    return openContext;
}

std::shared_ptr<EngineContext> EngineContext::require(const char* function)
{
    std::shared_ptr<EngineContext> context = current();
    if (!context)
        Log("Screencast", 2, "%s: the engine is not initialised", function);
    return context;
}

EngineContext::EngineContext(CDeviceNotifies* notifies)
    : m_notifies(notifies)
{
    // Callbacks on engine threads convert rectangles with the selected display, so
    // a selection must exist before anything records; the program changes it later.
    m_display.select(0);
}

// Defined here, where DeviceMonitor is a complete type, as the unique_ptr to it needs for
// deletion.
EngineContext::~EngineContext() = default;

void EngineContext::startDeviceMonitor(std::function<QStringList()> cameraIds)
{
    if (!m_notifies || !QCoreApplication::instance()) {
        Log("Screencast", 1, "device changes are not watched (no receiver or no Qt application)");
        return;
    }
    // The monitor keeps a plain pointer to m_display. That holds because shutDown() or, failing
    // that, the member order destroys the monitor first.
    m_monitor = std::make_unique<DeviceMonitor>(m_notifies, QStringLiteral("/dev"), std::move(cameraIds), &m_display);
}

void EngineContext::shutDown()
{
    // The monitor goes first, so no more device notices come from it while the connections are let
    // go.
    m_monitor.reset();
    {
        std::lock_guard<std::mutex> lock(m_xMutex);
        m_x.reset();
    }
    std::lock_guard<std::mutex> lock(m_soundMutex);
    // Set under the same lock that soundDevices() takes: a thread that still holds the context and
    // asks later gets none instead of opening a new connection.
    m_closed = true;
    m_soundServer.reset();
}

std::shared_ptr<screencast::XConnection> EngineContext::x()
{
    std::lock_guard<std::mutex> lock(m_xMutex);
    // Replacing a broken connection lets go of this reference only; a caller still holding the old
    // one keeps it until done. If opening fails, the next call tries again.
    if (!m_x || m_x->broken())
        m_x = XConnection::open();
    return m_x;
}

std::optional<screencast::PulseDevices> EngineContext::soundDevices()
{
    // Held through the query as well, so callers take turns on the one connection and shutDown()
    // waits for a query in progress.
    std::lock_guard<std::mutex> lock(m_soundMutex);
    if (m_closed)
        return std::nullopt;
    if (!m_soundServer || !m_soundServer->isAlive())
        m_soundServer = PulseConnection::open("Vudorave devices");
    if (!m_soundServer)
        return std::nullopt;
    return m_soundServer->devices();
}

bool EngineContext::takeAudioFiles()
{
    // exchange() returns the earlier value: the first caller gets false back and so takes the
    // lease, the next gets true and is refused until returnAudioFiles().
    return !m_audioFilesTaken.exchange(true);
}

void EngineContext::returnAudioFiles()
{
    m_audioFilesTaken.store(false);
}

std::optional<screencast::KeptRange> EngineContext::keptRange()
{
    std::lock_guard<std::mutex> lock(m_keptRangeMutex);
    return m_keptRange;
}

void EngineContext::setKeptRange(std::optional<KeptRange> range)
{
    std::lock_guard<std::mutex> lock(m_keptRangeMutex);
    m_keptRange = range;
}

bool EngineContext::takeRecordingPath(const QString& path)
{
    // Looking up and inserting under one lock keeps two recorders from both finding the path free.
    std::lock_guard<std::mutex> lock(m_pathsMutex);
    if (m_recordingPaths.contains(path))
        return false;
    m_recordingPaths.insert(path);
    return true;
}

void EngineContext::returnRecordingPath(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_pathsMutex);
    m_recordingPaths.remove(path);
}

std::unique_ptr<RecordingPathLease> RecordingPathLease::take(
    std::shared_ptr<EngineContext> context, const QString& path)
{
    // One spelling per file: the folder as the file system resolves it (the
    // file itself may not exist yet).
    const QFileInfo file(path);
    const QString folder = QDir(file.absolutePath()).canonicalPath();
    // With an existing /tmp, both /tmp/a.mp4 and /tmp/../tmp/a.mp4 give the key /tmp/a.mp4.
    // canonicalPath() is empty for a folder that does not exist, and then the absolute path
    // serves.
    const QString key = (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
    if (!context->takeRecordingPath(key)) {
        Log("Screencast", 2, "%s is being recorded into already", qUtf8Printable(path));
        return nullptr;
    }
    // The constructor is private, out of reach of make_unique.
    return std::unique_ptr<RecordingPathLease>(new RecordingPathLease(std::move(context), key));
}

RecordingPathLease::RecordingPathLease(std::shared_ptr<EngineContext> context, QString key)
    : m_context(std::move(context))
    , m_key(std::move(key))
{
}

RecordingPathLease::~RecordingPathLease()
{
    // The lease shares ownership of the context, so returning the path works even after the engine
    // has closed.
    m_context->returnRecordingPath(m_key);
}

bool screencast::EditEngineSettings(const char* function, const std::function<void(EngineSettings::Values&)>& edit)
{
    const std::shared_ptr<EngineContext> context = EngineContext::require(function);
    if (!context)
        return false;
    context->settings().change(edit);
    return true;
}

screencast::EngineSettings::Values screencast::EngineSettingsNow()
{
    const std::shared_ptr<EngineContext> context = EngineContext::current();
    return context ? context->settings().values() : EngineSettings::Values();
}

std::optional<screencast::PulseDevices> screencast::SoundDevicesNow()
{
    if (const std::shared_ptr<EngineContext> context = EngineContext::current())
        return context->soundDevices();
    // This connection is dropped on return, so asking repeatedly without an open engine connects
    // anew each time.
    const std::unique_ptr<PulseConnection> once = PulseConnection::open("Vudorave devices");
    return once ? once->devices() : std::nullopt;
}

CRect screencast::SelectedDisplayBounds()
{
    const std::shared_ptr<EngineContext> context = EngineContext::current();
    return context ? context->display().bounds() : CRect();
}
