/*
 * Keeps what a test wants the engine to answer, together with a log of the calls recorded, in one
 * object shared by the whole process. Tests set results, devices, windows and codecs beforehand
 * and read the calls afterwards; reset() clears these between tests. One mutex guards all the
 * state, since calls may come from several threads, and nearly every getter returns a copy that
 * stays usable after the lock is released.
 */
#include "FakeEngine.h"

#include <QMutexLocker>

#include <thread>

FakeEngine& FakeEngine::instance()
{
    // Built on first use, which C++ makes safe even when two threads arrive at once.
    static FakeEngine engine;
    return engine;
}

// The counts in m_liveObjects are left alone: an object that outlives the reset is still released
// later, and from a cleared count that would give -1.
void FakeEngine::reset()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
    m_results.clear();
    m_resultsByArgument.clear();
    m_failingFactories.clear();
    m_displays.clear();
    m_audioCaptureDevices.clear();
    m_audioRenderDevices.clear();
    m_cameraDevices.clear();
    m_windows.clear();
    m_windowsByKind.clear();
    m_codecs.clear();
    m_selectedDisplay = 0;
    m_callbacks = Callbacks();
}

void FakeEngine::record(const QString& name, const QVariantList& args)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(EngineCall { name, args });
}

QList<EngineCall> FakeEngine::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QList<EngineCall> FakeEngine::calls(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    QList<EngineCall> matching;
    for (const EngineCall& call : m_calls) {
        if (call.name == name)
            matching.append(call);
    }
    return matching;
}

QStringList FakeEngine::callNames() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (const EngineCall& call : m_calls)
        names.append(call.name);
    return names;
}

int FakeEngine::callCount(const QString& name) const
{
    // Takes no lock here because calls() takes it.
    return calls(name).size();
}

void FakeEngine::clearCalls()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

void FakeEngine::setResult(const QString& name, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    m_results.insert(name, value);
}

void FakeEngine::setResultFor(const QString& name, const QVariant& firstArgument, const QVariant& value)
{
    QMutexLocker lock(&m_mutex);
    // Keyed by text so that 7, 7u and "7" name the same window.
    m_resultsByArgument[name].insert(firstArgument.toString(), value);
}

// An answer set for the first argument wins over the general one. With 1 set for a name and 2 set
// for that name with argument 7, a call with 7 gives 2, and one with 8 or no arguments gives 1.
// With nothing set, the result is an invalid QVariant.
QVariant FakeEngine::lookup(const QString& name, const QVariantList& args) const
{
    QMutexLocker lock(&m_mutex);
    if (!args.isEmpty()) {
        const auto byArgument = m_resultsByArgument.constFind(name);
        if (byArgument != m_resultsByArgument.constEnd()) {
            const auto answer = byArgument->constFind(args.first().toString());
            if (answer != byArgument->constEnd())
                return *answer;
        }
    }
    return m_results.value(name);
}

void FakeEngine::setFactoryFails(const QString& name, bool fails)
{
    QMutexLocker lock(&m_mutex);
    // Removing first keeps a name in the list at most once, however often it is set to fail.
    m_failingFactories.removeAll(name);
    if (fails)
        m_failingFactories.append(name);
}

bool FakeEngine::factoryFails(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_failingFactories.contains(name);
}

void FakeEngine::setDisplays(const QList<DisplayInfo>& displays)
{
    QMutexLocker lock(&m_mutex);
    m_displays = displays;
}

QList<DisplayInfo> FakeEngine::displays() const
{
    QMutexLocker lock(&m_mutex);
    return m_displays;
}

void FakeEngine::setAudioCaptureDevices(const QList<DeviceInfo>& devices)
{
    QMutexLocker lock(&m_mutex);
    m_audioCaptureDevices = devices;
}

QList<DeviceInfo> FakeEngine::audioCaptureDevices() const
{
    QMutexLocker lock(&m_mutex);
    return m_audioCaptureDevices;
}

void FakeEngine::setAudioRenderDevices(const QList<DeviceInfo>& devices)
{
    QMutexLocker lock(&m_mutex);
    m_audioRenderDevices = devices;
}

QList<DeviceInfo> FakeEngine::audioRenderDevices() const
{
    QMutexLocker lock(&m_mutex);
    return m_audioRenderDevices;
}

void FakeEngine::setCameraDevices(const QList<DeviceInfo>& devices)
{
    QMutexLocker lock(&m_mutex);
    m_cameraDevices = devices;
}

QList<DeviceInfo> FakeEngine::cameraDevices() const
{
    QMutexLocker lock(&m_mutex);
    return m_cameraDevices;
}

void FakeEngine::setWindows(const QList<WindowItem>& windows)
{
    QMutexLocker lock(&m_mutex);
    m_windows = windows;
}

void FakeEngine::setWindows(int kind, const QList<WindowItem>& windows)
{
    QMutexLocker lock(&m_mutex);
    m_windowsByKind.insert(kind, windows);
}

QList<WindowItem> FakeEngine::windows(int kind) const
{
    QMutexLocker lock(&m_mutex);
    // A list set for this kind wins even when it is empty; the general list serves only kinds that
    // have none of their own.
    return m_windowsByKind.value(kind, m_windows);
}

void FakeEngine::setCodecs(int fileType, const QVector<int>& videoCodecs, const QVector<int>& audioCodecs)
{
    // Video codecs, 0, audio codecs, 0: the lists 1, 2 and 3 are stored as 1, 2, 0, 3, 0. An empty
    // list still gets its 0, so a reader finds both ends.
    std::vector<int> lists(videoCodecs.begin(), videoCodecs.end());
    lists.push_back(0);
    lists.insert(lists.end(), audioCodecs.begin(), audioCodecs.end());
    lists.push_back(0);
    QMutexLocker lock(&m_mutex);
    m_codecs[fileType] = std::move(lists);
}

const int* FakeEngine::codecs(int fileType) const
{
    QMutexLocker lock(&m_mutex);
    const auto lists = m_codecs.constFind(fileType);
    // The pointer leads into the stored list and is used after the lock is gone. It must not be
    // kept across reset() or another setCodecs() for the same type.
    return lists == m_codecs.constEnd() ? nullptr : lists->data();
}

int FakeEngine::selectedDisplay() const
{
    QMutexLocker lock(&m_mutex);
    return m_selectedDisplay;
}

void FakeEngine::setSelectedDisplay(int index)
{
    QMutexLocker lock(&m_mutex);
    m_selectedDisplay = index;
}

FakeEngine::Callbacks FakeEngine::callbacks() const
{
    QMutexLocker lock(&m_mutex);
    // Handing out a copy lets the caller invoke a callback without holding the lock, so the
    // callback may itself use this object.
    return m_callbacks;
}

void FakeEngine::updateCallbacks(const std::function<void(Callbacks&)>& update)
{
    QMutexLocker lock(&m_mutex);
    // Runs with the lock held, so update should change only the callbacks it is given and not call
    // this object's other methods.
    update(m_callbacks);
}

void FakeEngine::objectCreated(const QString& className)
{
    QMutexLocker lock(&m_mutex);
    // A class not seen before starts at 0. A count back at 0 means that as many objects were
    // released as created.
    ++m_liveObjects[className];
}

void FakeEngine::objectReleased(const QString& className)
{
    QMutexLocker lock(&m_mutex);
    --m_liveObjects[className];
}

int FakeEngine::liveObjects(const QString& className) const
{
    QMutexLocker lock(&m_mutex);
    return m_liveObjects.value(className);
}

void FakeEngine::fireFromThread(const std::function<void()>& fire)
{
    std::thread engineThread(fire);
    // Waits until fire has finished, so its direct effects can be checked on return. The calling
    // thread is blocked meanwhile: fire must not wait for it, and slots queued to it run only once
    // its event loop does.
    engineThread.join();
}
