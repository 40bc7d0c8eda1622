#pragma once

#include "windows/TopLevelWindows.h"

#include <QImage>
#include <QRect>

namespace screencast {

// Where other windows cover a window that the picture shows, the screen holds their pixels, not
// the window's: the picture shows that part in this plain colour.
constexpr QRgb kCoveredWindowColour = 0xff5a5a5a;

// What a window recording takes, made from a picture of the whole X screen:
// - none: the display;
// - single: the first included window alone, its own size;
// - exclude: the display with the excluded windows blacked out;
// - include: the included windows on black, where they are on the display.
// windows are the top-level windows front first; display is in screen pixels.
// A null image when a single window is asked for and it is not among windows.
QImage ComposeWindowPicture(const QImage& screen, const QRect& display, const QVector<TopLevelWindow>& windows,
    WindowListOption option, const QVector<quint32>& included, const QVector<quint32>& excluded);

} // namespace screencast
