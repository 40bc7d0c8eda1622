#pragma once

#include <QFrame>

class MainWindowBase;

// The recordings tool strip at the bottom of the main window. Its recordings dialog, record-length
// popup, task and watermark switches arrive with the full strip; for now it keeps what the main
// window hands it.
class RecordHistoryTool : public QFrame {
    Q_OBJECT
public:
    explicit RecordHistoryTool(QWidget* parent = nullptr);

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

private:
    MainWindowBase* m_frame = nullptr;
    int m_chooseWhat = 0;
};
