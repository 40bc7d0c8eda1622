#pragma once

#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "recorder/DeviceManager.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "recorder/WindowListManger.h"

#include <QDialogButtonBox>
#include <QTemporaryDir>

// The recording core over the real engine: settings and the temporary folder in work, the first
// display, and message boxes answered with Cancel, so that a short disk only warns and the
// recording goes on. False when the engine does not open.
inline bool openRecordingWorld(const QTemporaryDir& work)
{
    Q_INIT_RESOURCE(resources);
    RySettings::setStorePath(work.filePath(QStringLiteral("settings.ini")));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), work.filePath(QStringLiteral("tmp")));
    RyModalAnswerer::setAnswerer([](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.kind != RyModalRequest::MessageBox)
            return std::nullopt;
        return RyModalAnswer { int(QDialogButtonBox::Cancel), QString(), {} };
    });
    if (!initScreencast())
        return false;
    DeviceManager::instance()->setUseDisplay(0);
    return true;
}

inline void closeRecordingWorld()
{
    WindowListManger::release();
    uninitScreencast();
    RecordParameter::release();
    DeviceManager::release();
    RyModalAnswerer::clearAnswerer();
}
