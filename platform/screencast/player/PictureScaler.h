#pragma once

#include "core/FfmpegPtr.h"

#include <QImage>

namespace screencast::player {

// Turns decoded pictures into pictures for the screen, scaled down to fit an
// area and never up: the widget paints them at the size they come in.
class PictureScaler {
public:
    // Null when the picture cannot be converted.
    QImage toImage(const AVFrame* frame, QSize area);
    // The size a picture of size takes in area.
    static QSize fitted(QSize size, QSize area);

private:
    SwsContextPtr m_context;
};

} // namespace screencast::player
