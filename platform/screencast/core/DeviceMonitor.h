#pragma once

#include "core/PulseConnection.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CDeviceNotifies;
class QFileSystemWatcher;
class QScreen;

namespace screencast {
class SelectedDisplay;
}

namespace screencast {

// Turns changes of the machine's devices into the program's device notices:
// sound devices and defaults (from the sound server's events), displays (from
// Qt's screens) and cameras (the camera list, looked at again whenever the
// device folder changes). Lives on the UI thread; every notice is delivered
// there, once per burst of events, and only when what the program can see has changed.
class DeviceMonitor : public QObject {
    Q_OBJECT

public:
    // The unique ids of the cameras there are now, from the camera list.
    using CameraIdList = std::function<QStringList()>;

    // display, when given, follows the screens before the program hears of a change.
    DeviceMonitor(CDeviceNotifies* notifies, const QString& deviceFolder, CameraIdList cameraIds,
        SelectedDisplay* display = nullptr);
    ~DeviceMonitor() override;

private:
    bool connectSoundServer();
    void reconnectSoundServer();
    void checkSoundDevices();
    void onSoundServerLost();
    void watchScreen(QScreen* screen);
    void onScreensChanged();
    void checkCameras();

    CDeviceNotifies* m_notifies = nullptr;
    SelectedDisplay* m_display = nullptr;
    std::unique_ptr<PulseConnection> m_soundServer;
    std::optional<PulseDevices> m_soundDevices;
    // Bursts of server events (a new sink brings its monitor source and a server change) make one check.
    QTimer m_soundCheck;
    QTimer m_reconnect;
    QTimer m_displayCheck;
    // A camera brings several nodes, and links to them, one after the other.
    QTimer m_cameraCheck;
    const CameraIdList m_cameraIds;
    QFileSystemWatcher* m_deviceWatcher = nullptr;
    QStringList m_cameras; // their unique ids
};

} // namespace screencast
