#include "windows/OwnWindows.h"

#include "canvas/CanvasOverlay.h"

#include <QApplication>
#include <QWidget>

QVector<quint32> screencast::OwnWindows(const QVector<quint32>& kept)
{
    QVector<quint32> windows;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Desktop || type == Qt::Popup || type == Qt::ToolTip
            || qobject_cast<screencast::CanvasOverlay*>(widget))
            continue;
        const quint32 id = quint32(widget->winId());
        if (!kept.contains(id))
            windows.append(id);
    }
    return windows;
}
