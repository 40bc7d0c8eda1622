#include "WaterMarkDataManage.h"

#include "Log.h"
#include "engine/ScreenCast.h"

WaterMarkDataManage* WaterMarkDataManage::instance()
{
    // Lives until the process ends.
    static WaterMarkDataManage manager;
    return &manager;
}

bool WaterMarkDataManage::useWaterMark(QSize size)
{
    Log("WaterMarkDataManage", 1, "no watermark chosen for the %dx%d recording", size.width(), size.height());
    SetWatermark(QString(), 0, 0, 0, 0);
    return false;
}
