#pragma once

#include <QFrame>
#include <QString>

#include <memory>

class CustomMenu;
class DlgWatermarkManage;
class FfTimeSetting;
class MainWindowBase;
class QPushButton;
class RecordHistoryDlg;
class WhaterMarkMenuDlg;

namespace Ui {
class RecordHistoryTool;
}

// The strip along the bottom of the main window: the entry to the recordings list and three
// switches, record length, task schedule and watermark. Each switch is a pair of buttons of which
// only the one matching the feature's state shows; both open the same thing.
class RecordHistoryTool : public QFrame {
    Q_OBJECT
public:
    explicit RecordHistoryTool(QWidget* parent = nullptr);
    ~RecordHistoryTool() override;

    // The main window, parent of every dialog the strip opens; builds the watermark drop-down.
    void setMainWindowBase(MainWindowBase* frame);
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
    MainWindowBase* m_frame = nullptr;
    bool m_historyShown = false;
    RecordHistoryDlg* m_historyDlg;
    WhaterMarkMenuDlg* m_waterMarkMenu = nullptr;
    // Only while the management dialog is open.
    DlgWatermarkManage* m_watermarkManage = nullptr;
    int m_chooseWhat = 0;
    CustomMenu* m_durationMenu;
    // The watermark button's whole text, elided again whenever the button resizes.
    QString m_watermarkText;
};
