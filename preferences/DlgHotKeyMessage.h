#pragma once

#include "RyDialogBase.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The hotkey reminder shown before a recording. Its "Don't remind me" choice is stored under
// SettingsKeys::kHotkeyRemind whenever it closes.
class DlgHotKeyMessage : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgHotKeyMessage(QWidget* parent = nullptr);

    // Every way of closing (OK, the window's close, Escape) ends here, so the choice is never lost.
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_label = nullptr;
    QLabel* m_lblHint = nullptr;
    QCheckBox* m_chbRemindAgain = nullptr;
    QPushButton* m_btnOK = nullptr;
};
