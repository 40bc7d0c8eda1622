#pragma once

#include <QFrame>
#include <QPointer>

class OptionDialog;
class QToolButton;

// The page of the preferences window.
enum SETTINGPAGE {
    SettingPage_Mouse = 0,
    SettingPage_Output = 1,
    SettingPage_Hotkey = 2,
    SettingPage_Record = 3,
};

// The settings-page bar in the main window's tool row: four buttons that ask for the preferences
// window on one of its pages. A click only emits sigShowOptionDlg; the main window prepares and
// then calls showOptionDlg, which runs the window modally. At most one window exists at a time.
class ShortcutTool : public QFrame {
    Q_OBJECT
public:
    explicit ShortcutTool(QWidget* parent = nullptr);

signals:
    // A page (SETTINGPAGE) was asked for.
    void sigShowOptionDlg(int page);
    // The preferences window has closed.
    void sigHideOptionDlg();

public slots:
    void onActionOptionsClicked();
    // Opens the preferences window on the page and returns when it has closed; nothing while one is open.
    void showOptionDlg(SETTINGPAGE page);
    // Closes an open, shown preferences window without asking about its edits.
    void hideOptionDlg();

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolButton* addPageButton(const char* objectName);
    void retranslate();

    QToolButton* m_btnRecordSetting = nullptr;
    QToolButton* m_btnMouseSetting = nullptr;
    QToolButton* m_btnHotkeySetting = nullptr;
    QToolButton* m_btnOutputSetting = nullptr;
    QPointer<OptionDialog> m_optionDlg;
};
