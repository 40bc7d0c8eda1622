#pragma once

#include "audio/PulseConnection.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class CDeviceNotifies;
class QFileSystemWatcher;
class QScreen;

namespace screencast {

// Turns changes of the machine's devices into the program's device notices:
// sound devices and defaults (from the sound server's events), displays (from
// Qt's screens) and cameras (video nodes appearing in or leaving the device
// folder). Lives on the UI thread; every notice is delivered there, once per
// burst of events, and only when what the program can see has changed.
class DeviceMonitor : public QObject {
    Q_OBJECT

public:
    DeviceMonitor(CDeviceNotifies* notifies, const QString& deviceFolder, QObject* parent = nullptr);
    ~DeviceMonitor() override;

private:
    bool connectSoundServer();
    void reconnectSoundServer();
    void checkSoundDevices();
    void onSoundServerLost();
    void watchScreen(QScreen* screen);
    void onScreensChanged();
    void checkCameras();
    QStringList cameraNodes() const;

    CDeviceNotifies* m_notifies = nullptr;
    QString m_deviceFolder;
    std::unique_ptr<audio::PulseConnection> m_soundServer;
    std::optional<audio::PulseDevices> m_soundDevices;
    // Bursts of server events (a new sink brings its monitor source and a server change) make one check.
    QTimer m_soundCheck;
    QTimer m_reconnect;
    QTimer m_displayCheck;
    QFileSystemWatcher* m_deviceWatcher = nullptr;
    QStringList m_cameras;
};

// The monitor of the open engine: started by scInitialize when a Qt application
// exists, stopped by scUninitialize. Both run on the UI thread.
void StartDeviceMonitor(CDeviceNotifies* notifies);
void StopDeviceMonitor();

} // namespace screencast
