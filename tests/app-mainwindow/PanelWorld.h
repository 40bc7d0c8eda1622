#pragma once

#include "FakeEngine.h"
#include "recorder/DeviceManager.h"

#include <QApplication>
#include <QString>
#include <QWidget>

// The fake world in which the panel can record: every permission granted, one full-HD display,
// a microphone, H.264 in MP4 and room on the disk.
namespace PanelWorld {
inline constexpr qint64 kGiB = 1024LL * 1024 * 1024;

inline DisplayInfo fullHd()
{
    DisplayInfo info;
    info.name = QStringLiteral("Main");
    info.bounds = CRect { 0, 0, 1920, 1080 };
    info.scaleFactor = 1.0;
    return info;
}

// The engine answers as a machine with nothing missing; without the microphone and codecs the
// panel can still take screenshots.
inline void grantAll(FakeEngine& engine)
{
    engine.reset();
    for (const char* permission : { "RequestPermissionCamera", "RequestPermissionMicrophone",
             "RequestPermissionMouseEvent", "RequestPermissionScreenCapture" })
        engine.setResult(QLatin1String(permission), int(Permission_Authorized));
    engine.setDisplays({ fullHd() });
}

inline void readyToRecord(FakeEngine& engine)
{
    grantAll(engine);
    engine.setAudioCaptureDevices({ DeviceInfo { QStringLiteral("Built-in microphone"), QStringLiteral("mic") } });
    engine.setCodecs(OutputVideo_MP4, { RP_H264 }, { AudioCodec_AAC });
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 100 * kGiB);
}

// Whether the engine was told to start a screen or a sound recording.
inline bool recordingStarted()
{
    const FakeEngine& engine = FakeEngine::instance();
    return engine.callCount(QStringLiteral("CScreenRecoderObject::start"))
        + engine.callCount(QStringLiteral("CAudioRecoderObject::start"))
        > 0;
}

// The top-level window of that class, shown or not, or null.
template <class T> T* topLevelOf()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window))
            return found;
    }
    return nullptr;
}
} // namespace PanelWorld
