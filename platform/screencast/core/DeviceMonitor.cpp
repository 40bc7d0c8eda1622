/*
 * Gathers sound, display and camera events into short timers and, when a timer runs out, looks at
 * the devices afresh and notifies the program. Sound and camera checks compare the new state with
 * the one kept from the last check, while a display event leads to a notice without a comparison.
 * The sound server reports on its own thread, so its callbacks queue their work to this object's
 * thread, where the kept state is touched. While no server is connected, a repeating timer tries
 * again.
 */
#include "core/DeviceMonitor.h"

#include "Log.h"
#include "core/Displays.h"
#include "engine/EngineCallbacks.h"

#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QScreen>

using screencast::DeviceMonitor;
using screencast::PulseConnection;
using screencast::PulseDevices;

namespace {

// Long enough to gather the events of one device change, short enough to feel immediate.
constexpr int EventBurstMs = 150;
// How often to look for a sound server that went away or was not there at start.
constexpr int ReconnectIntervalMs = 2000;

// No device list counts as an empty one, so losing a server that had no outputs is not a change.
bool sameRenderDevices(const std::optional<PulseDevices>& a, const std::optional<PulseDevices>& b)
{
    const PulseDevices none;
    const PulseDevices& left = a ? *a : none;
    const PulseDevices& right = b ? *b : none;
    return left.sinks == right.sinks && left.defaultSink == right.defaultSink;
}

bool sameCaptureDevices(const std::optional<PulseDevices>& a, const std::optional<PulseDevices>& b)
{
    const PulseDevices none;
    const PulseDevices& left = a ? *a : none;
    const PulseDevices& right = b ? *b : none;
    return left.inputs() == right.inputs() && left.microphoneSource() == right.microphoneSource();
}

} // namespace

DeviceMonitor::DeviceMonitor(
    CDeviceNotifies* notifies, const QString& deviceFolder, CameraIdList cameraIds, SelectedDisplay* display)
    : m_notifies(notifies)
    , m_display(display)
    , m_cameraIds(std::move(cameraIds))
{
    // Starting a running timer begins its interval again, so the check waits for quiet: events at
    // 0, 100 and 200 ms make one check at 350 ms.
    m_soundCheck.setSingleShot(true);
    m_soundCheck.setInterval(EventBurstMs);
    connect(&m_soundCheck, &QTimer::timeout, this, &DeviceMonitor::checkSoundDevices);
    // Unlike the other timers this one repeats, until connectSoundServer() succeeds and stops it.
    m_reconnect.setInterval(ReconnectIntervalMs);
    connect(&m_reconnect, &QTimer::timeout, this, &DeviceMonitor::reconnectSoundServer);
    m_displayCheck.setSingleShot(true);
    m_displayCheck.setInterval(EventBurstMs);
    connect(&m_displayCheck, &QTimer::timeout, this, &DeviceMonitor::onScreensChanged);
    m_cameraCheck.setSingleShot(true);
    m_cameraCheck.setInterval(EventBurstMs);
    connect(&m_cameraCheck, &QTimer::timeout, this, &DeviceMonitor::checkCameras);

    // The devices at start are the baseline, not a change.
    if (connectSoundServer())
        m_soundDevices = m_soundServer->devices();

    if (QGuiApplication* application = GuiApplication()) {
        connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            // A new screen needs its own geometry connection, or later changes of its size or
            // position would go unnoticed.
            watchScreen(screen);
            m_displayCheck.start();
        });
        connect(application, &QGuiApplication::screenRemoved, this, [this] { m_displayCheck.start(); });
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
    }

    m_cameras = m_cameraIds();
    m_deviceWatcher = new QFileSystemWatcher(QStringList { deviceFolder }, this);
    connect(m_deviceWatcher, &QFileSystemWatcher::directoryChanged, &m_cameraCheck, qOverload<>(&QTimer::start));
}

DeviceMonitor::~DeviceMonitor()
{
    // Its thread posts to this object: it must end before the object does.
    m_soundServer.reset();
}

// Keeps the connection only once it is opened and subscribed. A failure at either step drops it
// and leaves the reconnect timer running, so the caller need not arrange another try.
bool DeviceMonitor::connectSoundServer()
{
    std::unique_ptr<PulseConnection> server = PulseConnection::open("Vudorave device monitor");
    // The callbacks run on the server's thread: they only hand over to the UI thread.
    const bool subscribed = server
        && server->subscribe(
            [this] {
                // A QTimer may be started only from the thread it lives in, hence the queued call.
                QMetaObject::invokeMethod(
                    this, [this] { m_soundCheck.start(); }, Qt::QueuedConnection);
            },
            [this] { QMetaObject::invokeMethod(this, &DeviceMonitor::onSoundServerLost, Qt::QueuedConnection); });
    if (!subscribed) {
        m_reconnect.start();
        return false;
    }
    m_reconnect.stop();
    m_soundServer = std::move(server);
    return true;
}

void DeviceMonitor::reconnectSoundServer()
{
    // A server that appears brings its devices: that is a change the program hears of.
    if (connectSoundServer())
        checkSoundDevices();
}

void DeviceMonitor::onSoundServerLost()
{
    // Being queued, this runs outside the server's callback, so the connection is not destroyed
    // from its own thread. It must be gone before the check, which then finds no devices and
    // reports those that were there as changed.
    m_soundServer.reset();
    checkSoundDevices();
    m_reconnect.start();
}

void DeviceMonitor::checkSoundDevices()
{
    const std::optional<PulseDevices> now = m_soundServer ? m_soundServer->devices() : std::nullopt;
    const bool renderChanged = !sameRenderDevices(m_soundDevices, now);
    const bool captureChanged = !sameCaptureDevices(m_soundDevices, now);
    // Both comparisons need the old state, so it is replaced after them, yet before the notices,
    // so that a check started from a notice compares with the new state.
    m_soundDevices = now;
    if (renderChanged) {
        Log("Screencast", 1, "sound output devices changed");
        m_notifies->OnAudioRenderChanged();
    }
    if (captureChanged) {
        Log("Screencast", 1, "sound input devices changed");
        m_notifies->OnAudioCaptureChanged();
    }
}

void DeviceMonitor::watchScreen(QScreen* screen)
{
    // Qt drops this connection when the screen is destroyed, so a removed screen needs no clean-up
    // here.
    connect(screen, &QScreen::geometryChanged, &m_displayCheck, qOverload<>(&QTimer::start));
}

void DeviceMonitor::onScreensChanged()
{
    // The refresh comes first, so that a program asking for the display's rectangle from within
    // the notice gets the new one.
    if (m_display)
        m_display->refresh();
    Log("Screencast", 1, "displays changed, %d display(s)", QGuiApplication::screens().size());
    m_notifies->OnDisplayChanged();
}

void DeviceMonitor::checkCameras()
{
    const QStringList now = m_cameraIds();
    // The folder also changes for nodes that are not cameras; those end here. The comparison
    // includes the order of the ids.
    if (now == m_cameras)
        return;
    m_cameras = now;
    Log("Screencast", 1, "cameras changed: %s", qUtf8Printable(now.join(QLatin1Char(' '))));
    m_notifies->OnVideoCaptureChanged();
}
