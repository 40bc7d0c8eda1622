#pragma once

#include "foundation/Singleton.h"

#include <QRect>
#include <QString>

// The result of every permission query.
enum Permission_Result {
    Permission_NotDetermined = 0, // not granted; the system's first request was just raised
    Permission_Denied = 1, // not granted, and no first request is pending
    Permission_Authorized = 2,
};

// The program's view of the displays, audio devices, permissions and the system-audio plug-in
// that the engine knows. Nothing is cached: every query asks the engine at once.
class DeviceManager : private Singleton<DeviceManager> {
public:
    using Singleton::instance;
    using Singleton::release;

    int getDisplayCount();
    // Empty when the engine has no such display.
    QString getDisplayName(int index);
    // The display's rectangle in screen pixels (Qt's inclusive edges), the null rectangle when there is none.
    QRect getFullScreenRect(int index);
    bool isFullScreen(QRect rect, int index);
    bool isRetinaCurrentDisplay(int index);
    // The engine records, selects and converts on that display from now on.
    void setUseDisplay(int index);
    // The selected display in its own coordinates: (0, 0) to (width - 1, height - 1).
    QRect getSelectedDisplayRect();

    int getAudioRenderDeviceCount();
    QString getAudioRenderDevUID(int index);
    int getAudioCaptureDeviceCount();
    QString getAudioCaptureDeviceInfo(int index);
    // The id of the first input device of that name; empty when none matches.
    QString getAudioCaptureUID(QString name);
    QString getAudioCaptureDefaultDevice();
    // 0 when a usable input device exists.
    int getdAudioCaptureDeviceStatus();
    int getAudioSystemOutputDevice();
    void setAudioSystemOutputDevice(QString uid);
    void setAudioCaptureDef();

    Permission_Result isPermissionCamera();
    Permission_Result isPermissionMicrophone();
    Permission_Result isPermissionMouseEvent();
    // Reports the first-request value 0 only once per installation.
    Permission_Result isPermissionScreenCapture();

    // True when the system-audio plug-in is present; gives the engine the plug-in's expected name.
    bool checkVirtualAudioDriver();
    bool isX86_64();

private:
    DeviceManager();

    friend class Singleton<DeviceManager>;
    QString m_audioDriverName;
};
