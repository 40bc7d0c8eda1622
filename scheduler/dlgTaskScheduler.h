#pragma once

#include "RyDialogBase.h"
#include "TaskInfo.h"

#include <QColor>
#include <QString>

#include <memory>

class FfTaskItemWidget;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QListWidgetItem;

namespace Ui {
class dlgTaskScheduler;
}

// The "Task Schedule" window: lists the scheduled tasks, adds, edits, switches on or off and
// deletes them through the scheduler, and checks, installs or uninstalls the task daemon.
class dlgTaskScheduler : public RyDialogBase {
    Q_OBJECT
    Q_PROPERTY(QColor ColorHover MEMBER m_colorHover)
    Q_PROPERTY(QColor ColorNormal MEMBER m_colorNormal)
    Q_PROPERTY(QColor ColorBacHover MEMBER m_colorBacHover)
    Q_PROPERTY(QColor ColorBacNormal MEMBER m_colorBacNormal)
    Q_PROPERTY(QString waitImg MEMBER m_waitImg)
    Q_PROPERTY(QColor urlColor MEMBER m_urlColor)

public:
    // Pages of stackedWidget and of stkConnect, by index.
    enum Page { PageAdd = 0, PageList = 1, PageSetting = 2, PageConnect = 3 };
    enum ConnectPage { ConnectWaitting = 0, ConnectInvalid = 1, ConnectWorking = 2 };

    explicit dlgTaskScheduler(QWidget* parent);
    ~dlgTaskScheduler() override;

public slots:
    void onAddNewTask();
    void onSaveTaskInfo();
    void onDeleteTask();
    void onEdit(const QString& taskname);
    void onSetTaskEnable(bool on, const QString& taskname);
    void onChangeStop(QAbstractButton* btn);
    void setDaily(bool on);
    void setLoopEnable(int state);
    void setMinimumStopTime(const QDateTime& start);
    void onInstallXPC();
    void onUninstallXPC();
    void onCheckXPC();
    void onXPCBack();
    void onFeedback();
    void onUrl(const QString& url);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void initComboboxes();
    void showReInstallLink();
    void fillTaskList();
    void addTaskItem(const TaskInfo& task);
    QListWidgetItem* selectedItem() const;
    QListWidgetItem* itemOf(const QString& name) const;
    FfTaskItemWidget* rowOf(QListWidgetItem* item) const;
    // pageList, or pageAdd once no row is left.
    void showListPage();
    void showEditor(const TaskInfo& task);
    void loadTask(const TaskInfo& task);
    TaskInfo readEditor(const QString& key) const;
    bool isEdited() const;
    void deleteTask(bool ask);
    // The save question on leaving the editor; true when it took the close or Escape.
    bool askSaveing();
    void runDaemonScript(int install);
    void applyDateFormats(bool repeating);
    QList<QCheckBox*> dayBoxes() const;
    short checkedDays() const;

    std::unique_ptr<Ui::dlgTaskScheduler> m_ui;
    QButtonGroup* m_stopGroup;
    // The editor shows a task that was never saved.
    bool m_newTask = false;
    QColor m_colorHover;
    QColor m_colorNormal;
    QColor m_colorBacHover;
    QColor m_colorBacNormal;
    QString m_waitImg;
    QColor m_urlColor;
};
