#pragma once

#include <QObject>
#include <QSize>

// The process-wide watermark manager. Until the watermark library exists no watermark can be
// chosen, so every recording starts with the engine's watermark switched off.
class WaterMarkDataManage : public QObject {
    Q_OBJECT
public:
    static WaterMarkDataManage* instance();

    // Hands the chosen watermark for a recording of size to the engine; false when there is none
    // (the engine's watermark is then switched off).
    bool useWaterMark(QSize size);

private:
    WaterMarkDataManage() = default;
};
