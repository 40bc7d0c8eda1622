#pragma once

// What the road tests share: finding the program's windows and pressing their buttons as a user does.

#include "app/MainWindow.h"
#include "app/MainWindowBase.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

// The visible top-level window of that class, or null.
template <class T> T* topLevel()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

template <class T = QWidget> T* child(QWidget* parent, const char* name)
{
    return parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
}

// A widget of the panel's form, which lives in the frame window, or of the panel itself.
template <class T = QWidget> T* panelChild(MainWindowBase* frame, const char* name)
{
    T* widget = child<T>(frame, name);
    return widget || !frame ? widget : child<T>(frame->mainWindow(), name);
}

// Clicks the button when a user could: shown and enabled.
inline bool clickIfEnabled(QWidget* button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}
