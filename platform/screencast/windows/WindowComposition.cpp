/*
 * Builds the picture for a window recording out of one picture of the whole X screen, using the
 * bounds of the windows to decide which pixels to copy. A single window gets an image of its own
 * size; the other options get one of the display's size, with the painter shifted so that drawing
 * uses screen coordinates. Single and included windows go through the same helper, which copies
 * their area and then paints over what other windows cover. Both the covering and the drawing
 * order depend on the list being front first.
 */
#include "windows/WindowComposition.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

using screencast::TopLevelWindow;

namespace {

// Rounds outward, so that a partly used pixel still counts: left 10.4 and right 20.2 give x 10 and
// width 11, the pixels 10 to 20.
QRect toQRect(const CRect& r)
{
    const int left = int(std::floor(r.left));
    const int top = int(std::floor(r.top));
    return QRect(left, top, int(std::ceil(r.right)) - left, int(std::ceil(r.bottom)) - top);
}

const TopLevelWindow* findWindow(const QVector<TopLevelWindow>& windows, quint32 id)
{
    for (const TopLevelWindow& window : windows) {
        if (window.id == id)
            return &window;
    }
    return nullptr;
}

// The part of a window that the windows in front of it cover: the screen holds their pixels there.
QRegion coveredPart(const QVector<TopLevelWindow>& windows, const TopLevelWindow& window)
{
    QRegion covered;
    for (const TopLevelWindow& front : windows) {
        // Only windows earlier in the list lie in front, so the walk ends at the window's own
        // entry.
        if (front.id == window.id)
            break;
        // An unmapped or minimised window leaves no pixels on the screen, so it covers nothing.
        if (front.viewable && !front.minimised)
            covered += toQRect(front.bounds);
    }
    return covered & toQRect(window.bounds);
}

// A window's picture as far as the screen shows it; where others cover it, a plain area.
void drawWindow(QPainter& painter, const QImage& screen, const QVector<TopLevelWindow>& windows,
    const TopLevelWindow& window, const QPoint& at)
{
    const QRect area = toQRect(window.bounds);
    painter.drawImage(at, screen, area);
    // Covered areas are in screen pixels; the shift takes them to where the window was painted. A
    // window at (300,200) drawn at (0,0) moves them by (-300,-200).
    const QPoint shift = at - area.topLeft();
    for (const QRect& covered : coveredPart(windows, window))
        painter.fillRect(covered.translated(shift), QColor(screencast::kCoveredWindowColour));
}

} // namespace

QImage screencast::ComposeWindowPicture(const QImage& screen, const QRect& display,
    const QVector<TopLevelWindow>& windows, WindowListOption option, const QVector<quint32>& included,
    const QVector<quint32>& excluded)
{
    if (option == WindowListOption_Single) {
        const TopLevelWindow* window = included.isEmpty() ? nullptr : findWindow(windows, included.first());
        if (!window)
            return QImage();
        QImage picture(toQRect(window->bounds).size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        drawWindow(painter, screen, windows, *window, QPoint(0, 0));
        return picture;
    }

    QImage picture(display.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // From here on the painter takes screen coordinates: with a display at (1920,0), screen pixel
    // (1920,0) lands on picture pixel (0,0).
    painter.translate(-display.topLeft());
    switch (option) {
    case WindowListOption_Include:
        // Back to front, so that a window in front covers the one behind it as on the screen.
        for (auto window = windows.crbegin(); window != windows.crend(); ++window) {
            if (included.contains(window->id) && window->viewable && !window->minimised)
                drawWindow(painter, screen, windows, *window, toQRect(window->bounds).topLeft());
        }
        break;
    case WindowListOption_Exclude:
        painter.drawImage(display.topLeft(), screen, display);
        for (const TopLevelWindow& window : windows) {
            // The full bounds go black, including the places where another window shows in front.
            if (excluded.contains(window.id) && window.viewable && !window.minimised)
                painter.fillRect(toQRect(window.bounds), Qt::black);
        }
        break;
    default:
        painter.drawImage(display.topLeft(), screen, display);
        break;
    }
    return picture;
}
