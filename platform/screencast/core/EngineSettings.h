#pragma once

#include "engine/EngineTypes.h"

#include <QRect>
#include <QString>
#include <QVector>

#include <functional>
#include <mutex>

namespace screencast {

// What the program sets for the next recording and for the engine's boxes. The
// setters run on the UI thread; recordings read a copy when they start.
class EngineSettings {
public:
    struct Values {
        QVector<quint32> includedWindows;
        QVector<quint32> excludedWindows;
        QString watermarkPath; // empty: no watermark
        QRect watermarkRect; // in frame pixels
        ColorRef mouseHighlightColor = 0;
        ColorRef mouseNormalColor = 0;
        bool hevc10Bit = false;
        ColorRef boxLineColor = 0;
        ColorRef boxSecondColor = 0;
        ColorRef boxCornerColor = 0;
        ColorRef recordBoxLineColor = 0;
        ColorRef recordBoxSecondColor = 0;
        ColorRef pauseBoxLineColor = 0;
        ColorRef pauseBoxSecondColor = 0;
        QString zoomTipsFormat;
        QString virtualAudioDriverName;
    };

    Values values() const;
    void change(const std::function<void(Values&)>& edit);

private:
    mutable std::mutex m_mutex;
    Values m_values;
};

} // namespace screencast
