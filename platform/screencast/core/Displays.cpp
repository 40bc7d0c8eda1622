/*
 * Reads the screens from Qt and turns their geometry into physical pixels, then keeps the chosen
 * display's index and rectangle under a mutex. select() and refresh() query Qt and store the
 * result, while bounds() hands out the stored copy without touching Qt.
 */
#include "core/Displays.h"

#include "Log.h"

#include <QGuiApplication>
#include <QScreen>

using screencast::QueryDisplay;
using screencast::SelectedDisplay;

QGuiApplication* screencast::GuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

std::optional<DisplayInfo> screencast::QueryDisplay(int index)
{
    if (!GuiApplication())
        return std::nullopt;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size())
        return std::nullopt;
    const QScreen* screen = screens.at(index);
    // With Qt's scaling the geometry is in device-independent pixels whose origin
    // stays at the screen's physical origin; the size scales back by the ratio.
    const QRect geometry = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    DisplayInfo info;
    info.name = screen->name();
    const double left = geometry.x();
    const double top = geometry.y();
    // Only the size is scaled: a 1280x720 geometry at x = 1920 with ratio 1.5 becomes 1920 to 3840
    // across and 1080 high.
    info.bounds = CRect { left, top, left + qRound(geometry.width() * ratio), top + qRound(geometry.height() * ratio) };
    info.scaleFactor = ratio;
    return info;
}

bool SelectedDisplay::select(int index)
{
    const std::optional<DisplayInfo> display = QueryDisplay(index);
    if (!display)
        return false;
    // Index and rectangle change under one lock, so no reader sees a half-made choice.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_index = index;
    m_bounds = display->bounds;
    return true;
}

void SelectedDisplay::refresh()
{
    int index = 0;
    {
        // The lock must end before select(), which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        index = m_index;
    }
    // Falling back stores index 0 as the choice, so a display that returns later is not selected
    // again by itself. If both fail, the old rectangle stays.
    if (!select(index) && !select(0))
        Log("Screencast", 2, "no display left to record on");
}

CRect SelectedDisplay::bounds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bounds;
}
