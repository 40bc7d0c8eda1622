#pragma once

#include <QFrame>

class MainWindowBase;
class RecordHistoryDlg;

// The recordings tool strip at the bottom of the main window. It owns the recordings dialog and
// opens it after a save; its entry label, record-length popup, task and watermark switches arrive
// with the full strip.
class RecordHistoryTool : public QFrame {
    Q_OBJECT
public:
    explicit RecordHistoryTool(QWidget* parent = nullptr);
    ~RecordHistoryTool() override;

    void setMainWindowBase(MainWindowBase* frame);
    // The main window's current recording mode.
    void setChooseWhat(int mode);
    // True while the strip's recordings dialog is open.
    bool isShowHistory() const;

signals:
    // false just before the strip opens one of its dialogs, true after it has closed.
    void sigShowChildeDlg(bool b);

public slots:
    void onCheckDurationState(bool afterStop);
    // Runs the recordings dialog; returns when it closes.
    void onShowHistory();

private:
    MainWindowBase* m_frame = nullptr;
    RecordHistoryDlg* m_historyDlg;
    int m_chooseWhat = 0;
    bool m_historyShown = false;
};
