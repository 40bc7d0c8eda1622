/*
 * Keeps the X window ids of the program's top-level widgets in a list that other threads may read.
 * The first follow() with a QApplication creates one Follower, which fills the list at once and
 * rebuilds it from an application-wide event filter; callers share that same list, and windows()
 * copies from it under the mutex.
 */
#include "windows/OwnWindows.h"

#include "canvas/CanvasOverlay.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

using screencast::OwnWindows;

// Lists the program's top-level windows again whenever one is shown or gets a new X window.
class OwnWindows::Follower final : public QObject {
public:
    Follower()
        : QObject(QCoreApplication::instance())
        , m_list(std::make_shared<OwnWindows>())
    {
        QCoreApplication::instance()->installEventFilter(this);
        refresh();
    }

    std::shared_ptr<const OwnWindows> list() const { return m_list; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // The filter sees events of objects that are not widgets too, so the type test must come
        // before the cast.
        if ((type == QEvent::Show || type == QEvent::WinIdChange) && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow())
            refresh();
        return false;
    }

private:
    void refresh()
    {
        QVector<quint32> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = widget->windowType();
            if (type == Qt::Desktop || type == Qt::Popup || type == Qt::ToolTip
                || qobject_cast<screencast::CanvasOverlay*>(widget))
                continue;
            // A window without an X window yet gets one before it shows, and is listed then.
            if (const WId id = widget->internalWinId())
                windows.append(quint32(id));
        }
        // Held only for the swap: the widgets are walked unlocked, so a reader on another thread
        // hardly waits.
        std::lock_guard<std::mutex> lock(m_list->m_mutex);
        m_list->m_windows = std::move(windows);
    }

    const std::shared_ptr<OwnWindows> m_list;
};

std::shared_ptr<const OwnWindows> OwnWindows::follow()
{
    // Becomes null when the application deletes the follower, so a later application gets a new
    // one.
    static QPointer<Follower> follower;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::make_shared<OwnWindows>();
    if (!follower)
        follower = new Follower; // the application owns it
    return follower->list();
}

QVector<quint32> OwnWindows::windows(const QVector<quint32>& kept) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QVector<quint32> windows;
    for (const quint32 window : m_windows) {
        if (!kept.contains(window))
            windows.append(window);
    }
    return windows;
}
