#pragma once

#include "TaskInfo.h"

#include <QWidget>

#include <memory>

namespace Ui {
class FfTaskItemWidget;
}

// One row of the task-schedule list: the task's name, start, stop rule, its on/off switch and
// its edit button. The row's task name is its key in the scheduler.
class FfTaskItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit FfTaskItemWidget(QWidget* parent = nullptr);
    ~FfTaskItemWidget() override;

    void setTaskInfo(const TaskInfo& task);
    QString taskName() const { return m_task.name; }
    // Flips the switch as a click on it does.
    void changeChecked();
    bool isChecked() const;

    // Width of the start and stop columns, shared with the list's header.
    static int columnWidth();

signals:
    void checked(bool on, QString taskname);
    void edited(QString taskname);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showTexts();
    void elideName();

    std::unique_ptr<Ui::FfTaskItemWidget> m_ui;
    TaskInfo m_task;
};
