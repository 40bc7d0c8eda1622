#include "ScreenPixels.h"

#include "Displays.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

// The screen whose area holds point, in widget pixels; the primary one when none does.
const QScreen* screenAt(const QPoint& point)
{
    const QScreen* found = QGuiApplication::screenAt(point);
    return found ? found : QGuiApplication::primaryScreen();
}

} // namespace

QRect screencast::ToWidgetPixels(const CRect& r)
{
    const QPoint corner(int(std::floor(r.left)), int(std::floor(r.top)));
    const QScreen* screen = screenAt(corner);
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const auto toWidget = [&](double value, int originValue) { return originValue + (value - originValue) / ratio; };
    const int left = int(std::lround(toWidget(r.left, origin.x())));
    const int top = int(std::lround(toWidget(r.top, origin.y())));
    const int right = int(std::lround(toWidget(r.right, origin.x())));
    const int bottom = int(std::lround(toWidget(r.bottom, origin.y())));
    return QRect(left, top, right - left, bottom - top);
}

CRect screencast::ToScreenPixels(const QRect& r)
{
    const QScreen* screen = screenAt(r.topLeft());
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const auto toScreen
        = [&](int value, int originValue) { return std::round(originValue + (value - originValue) * ratio); };
    return CRect { toScreen(r.x(), origin.x()), toScreen(r.y(), origin.y()), toScreen(r.x() + r.width(), origin.x()),
        toScreen(r.y() + r.height(), origin.y()) };
}

QRect screencast::SelectedDisplayArea()
{
    const QRect selected = ToWidgetPixels(SelectedDisplay::instance().bounds());
    if (!selected.isEmpty())
        return selected;
    // Nothing chosen yet: the program records on the primary display by default.
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}
