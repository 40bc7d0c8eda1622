#pragma once

#include <QApplication>
#include <QWidget>

// This program's shown top-level window of that title, such as an engine overlay; null when there is none.
inline QWidget* shownTopLevel(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == title && widget->isVisible())
            return widget;
    }
    return nullptr;
}
