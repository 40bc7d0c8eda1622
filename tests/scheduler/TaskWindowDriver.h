/*
 * Finds the task-schedule window's child widgets by object name and builds the page, list and row
 * lookups on that search. In builds with assertions on, a missing child stops the test and names
 * it. The window is held by reference and must outlive the driver.
 */
#pragma once

#include "scheduler/FfTaskItemWidget.h"
#include "scheduler/dlgTaskScheduler.h"

#include <QListWidget>
#include <QStackedWidget>

// Reaches into the task-schedule window as a user sees it: its pages, rows and controls.
class TaskWindowDriver {
public:
    explicit TaskWindowDriver(dlgTaskScheduler& window)
        : m_window(window)
    {
    }

    template <typename T = QWidget> T* child(const char* name) const
    {
        T* widget = m_window.findChild<T*>(QString::fromLatin1(name));
        Q_ASSERT_X(widget, "TaskWindowDriver", name);
        return widget;
    }

    int page() const { return child<QStackedWidget>("stackedWidget")->currentIndex(); }
    int connectPage() const { return child<QStackedWidget>("stkConnect")->currentIndex(); }
    QListWidget* list() const { return child<QListWidget>("taskList"); }
    FfTaskItemWidget* row(int index) const
    {
        return qobject_cast<FfTaskItemWidget*>(list()->itemWidget(list()->item(index)));
    }
    // The rows' keys, top to bottom.
    QStringList keys() const
    {
        // The key is read from the item's user data, so it does not depend on what the row widget
        // displays.
        QStringList names;
        for (int index = 0; index < list()->count(); ++index)
            names << list()->item(index)->data(Qt::UserRole).toString();
        return names;
    }

private:
    dlgTaskScheduler& m_window;
};
