#pragma once

#include "FakeEngine.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "recorder/DeviceManager.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "recorder/ScreenRegion.h"
#include "recorder/WindowListManger.h"

#include <QTemporaryDir>

// Every recording service afresh over an empty settings file and an unscripted fake engine.
inline void resetRecorderWorld(const QTemporaryDir& work)
{
    ScreenRegion::release();
    ScreenRecorder::release();
    WindowListManger::release();
    RecordParameter::release();
    DeviceManager::release();
    RyModalAnswerer::clearAnswerer();
    FakeEngine::instance().reset();
    QFile::remove(work.filePath(QStringLiteral("settings.ini")));
    RySettings::setStorePath(work.filePath(QStringLiteral("settings.ini")));
}

inline DisplayInfo makeDisplay(
    const QString& name, double left, double top, double right, double bottom, double scale = 1.0)
{
    DisplayInfo display;
    display.name = name;
    display.bounds = CRect { left, top, right, bottom };
    display.scaleFactor = scale;
    return display;
}

// One 1920 x 1080 display at the origin and a second 1440 x 900 one to its right.
inline void setTwoDisplays()
{
    FakeEngine::instance().setDisplays({ makeDisplay(QStringLiteral("Main"), 0, 0, 1920, 1080),
        makeDisplay(QStringLiteral("Side"), 1920, 0, 3360, 900) });
}
