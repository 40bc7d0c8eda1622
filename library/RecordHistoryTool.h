#pragma once

#include <QFrame>
#include <QString>

#include <memory>
#include <optional>

class CustomMenu;
class FfTimeSetting;
class QDialog;
class QPushButton;
class RecordHistoryDlg;

namespace Ui {
class RecordHistoryTool;
}

// The strip along the bottom of the main window: the entry to the recordings list and three
// switches, record length, task schedule and watermark. Each switch is a pair of buttons of which
// only the one matching the feature's state shows; both open the same thing.
class RecordHistoryTool : public QFrame {
    Q_OBJECT
public:
    // The task schedule behind the task switch, which lives above the recordings library.
    class TaskSwitch {
    public:
        virtual ~TaskSwitch() = default;
        // Whether a scheduled task is switched on.
        virtual bool isOn() const = 0;
        // Whether the task service answers.
        virtual bool isReady() const = 0;
        // Runs the task-schedule window over parent until it closes.
        virtual void runScheduler(QWidget* parent) = 0;
    };

    // The watermark library behind the watermark switch, which lives above the recordings library.
    class WatermarkSwitch {
    public:
        virtual ~WatermarkSwitch() = default;
        // The chosen watermark, -1 for none.
        virtual int currentIndex() const = 0;
        virtual void setCurrentIndex(int index) = 0;
        virtual QString name(int index) const = 0;
        // Renders the watermark's picture that recordings burn in.
        virtual void render(int index) = 0;
        // The drop-down, a child of strip: a choice in it calls the strip's onPopViewListItemClicked,
        // its Manage button the strip's onAMWaterMarkClicked.
        virtual QDialog* makeMenu(RecordHistoryTool* strip) = 0;
        // Lists the library in the drop-down with index marked.
        virtual void fillMenu(QDialog* menu, int index) = 0;
        // Places the drop-down under anchor.
        virtual void placeMenu(QDialog* menu, QWidget* anchor) = 0;
        // The management dialog over parent, filled and ready to show.
        virtual QDialog* makeManager(QWidget* parent) = 0;
        // After the management dialog closed: the watermark to show when it was accepted or changed
        // the library (the one it applied, else the chosen one), nothing otherwise.
        virtual std::optional<int> managedChoice(QDialog* manager) const = 0;
        virtual void saveLibrary() = 0;
    };

    explicit RecordHistoryTool(QWidget* parent = nullptr);
    ~RecordHistoryTool() override;

    // Set before setMainWindowBase; without them both switches show off and open nothing.
    void setTaskSwitch(std::unique_ptr<TaskSwitch> tasks);
    void setWatermarkSwitch(std::unique_ptr<WatermarkSwitch> watermarks);
    // The main window, parent of every dialog the strip opens; builds the watermark drop-down.
    void setMainWindowBase(QWidget* frame);
    // The main window's current recording mode.
    void setChooseWhat(int mode);
    // True while the strip's recordings dialog is open.
    bool isShowHistory() const;

    // Opens the watermark drop-down under the watermark button that was clicked.
    void onShowWhaterMarkMenuDlg();
    // The one place where a watermark choice takes effect; -1 is none. oldIndex is unused.
    void onPopViewListItemClicked(int index, const QString& qsName, int oldIndex);
    void onAMWaterMarkClicked();
    void onWatermarkManageFinished();
    void onInitWaterMark();
    // Shows text on the button, elided in the middle with the whole text as tool tip when it
    // does not fit.
    void onElideText(QPushButton* button, const QString& text);

signals:
    // false just before the strip opens one of its dialogs, true after it has closed.
    void sigShowChildeDlg(bool b);

public slots:
    void onCheckDurationState(bool init);
    void onCheckTaskState(bool init);
    void onShowDurationMenu();
    // Runs the recordings dialog; returns when it closes.
    void onShowHistory();
    void onShowTaskDlg();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setLabelSelected(bool selected);
    // Asks to install or repair the task daemon; true when the user chose to go on.
    bool askToSetUpTaskDaemon();
    void applyCurrentWatermark();

    std::unique_ptr<Ui::RecordHistoryTool> m_ui;
    // Owned by its menu action, which hands it to the menu while the menu shows.
    FfTimeSetting* m_timeSetting;
    QWidget* m_frame = nullptr;
    std::unique_ptr<TaskSwitch> m_tasks;
    std::unique_ptr<WatermarkSwitch> m_watermarks;
    bool m_historyShown = false;
    RecordHistoryDlg* m_historyDlg;
    QDialog* m_waterMarkMenu = nullptr;
    // Only while the management dialog is open.
    QDialog* m_watermarkManage = nullptr;
    int m_chooseWhat = 0;
    CustomMenu* m_durationMenu;
    // The watermark button's whole text, elided again whenever the button resizes.
    QString m_watermarkText;
};
