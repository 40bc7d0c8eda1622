/*
 * Converts rectangles between X screen pixels and Qt's widget pixels. The functions that take a
 * list of displays do the arithmetic; the shorter ones hand them the displays Qt reports at that
 * moment. The display is chosen by the top-left corner, and distances from its origin are then
 * scaled, the origin itself being equal in both kinds of pixel.
 */
#include "region/ScreenPixels.h"

#include "core/Displays.h"
#include "core/EngineContext.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

using screencast::ScreenScale;

namespace {

QVector<ScreenScale> currentScreens()
{
    QVector<ScreenScale> screens;
    // An empty list makes the conversions fall back to ratio 1 and origin (0, 0).
    if (!screencast::GuiApplication())
        return screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(ScreenScale { screen->geometry(), screen->devicePixelRatio() });
    return screens;
}

// The display's area in X screen pixels, as Displays reports it.
QRect physicalArea(const ScreenScale& screen)
{
    return QRect(screen.geometry.topLeft(),
        QSize(qRound(screen.geometry.width() * screen.ratio), qRound(screen.geometry.height() * screen.ratio)));
}

// Displays that are scaled reach further in physical pixels than in widget
// pixels, so a point is looked up among areas of its own kind.
const ScreenScale* screenHolding(const QVector<ScreenScale>& screens, const QPoint& point, bool physical)
{
    for (const ScreenScale& screen : screens) {
        if ((physical ? physicalArea(screen) : screen.geometry).contains(point))
            return &screen;
    }
    return screens.isEmpty() ? nullptr : &screens.first();
}

} // namespace

QRect screencast::ToWidgetPixels(const CRect& r, const QVector<ScreenScale>& screens)
{
    // Rounded down rather than towards zero: -0.5 belongs to pixel -1, which may lie on another
    // display than pixel 0.
    const QPoint corner(int(std::floor(r.left)), int(std::floor(r.top)));
    const ScreenScale* screen = screenHolding(screens, corner, true);
    const qreal ratio = screen ? screen->ratio : 1.0;
    const QPoint origin = screen ? screen->geometry.topLeft() : QPoint();
    // With origin 1920 and ratio 2, the value 2120 becomes 1920 + 200 / 2 = 2020.
    const auto toWidget = [&](double value, int originValue) { return originValue + (value - originValue) / ratio; };
    const int left = int(std::lround(toWidget(r.left, origin.x())));
    const int top = int(std::lround(toWidget(r.top, origin.y())));
    const int right = int(std::lround(toWidget(r.right, origin.x())));
    const int bottom = int(std::lround(toWidget(r.bottom, origin.y())));
    // The size comes from the rounded edges, so touching rectangles still touch: at ratio 1.5 and
    // origin 0, 1 to 4 becomes 1 to 3 and 4 to 7 becomes 3 to 5.
    return QRect(left, top, right - left, bottom - top);
}

// Not an exact inverse: at ratio 2 and origin 0, screen pixel 101 becomes widget pixel 51, which
// comes back as 102.
CRect screencast::ToScreenPixels(const QRect& r, const QVector<ScreenScale>& screens)
{
    const ScreenScale* screen = screenHolding(screens, r.topLeft(), false);
    const qreal ratio = screen ? screen->ratio : 1.0;
    const QPoint origin = screen ? screen->geometry.topLeft() : QPoint();
    const auto toScreen
        = [&](int value, int originValue) { return std::round(originValue + (value - originValue) * ratio); };
    // The far edges are x + width and y + height, because QRect::right() and bottom() are one less
    // than the edges a CRect holds.
    return CRect { toScreen(r.x(), origin.x()), toScreen(r.y(), origin.y()), toScreen(r.x() + r.width(), origin.x()),
        toScreen(r.y() + r.height(), origin.y()) };
}

QRect screencast::ToWidgetPixels(const CRect& r)
{
    return ToWidgetPixels(r, currentScreens());
}

CRect screencast::ToScreenPixels(const QRect& r)
{
    return ToScreenPixels(r, currentScreens());
}

QRect screencast::SelectedDisplayArea()
{
    const QRect selected = ToWidgetPixels(screencast::SelectedDisplayBounds());
    if (!selected.isEmpty())
        return selected;
    // Nothing chosen yet: the program records on the primary display by default.
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Empty when there is no screen at all.
    return primary ? primary->geometry() : QRect();
}
