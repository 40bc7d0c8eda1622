#pragma once

#include "RyDialogBase.h"

#include <memory>

class Ui_DlgHotKeyMessage;

// The hotkey reminder shown before a recording: the hotkeys, editable in place (the webcam's apart),
// and a "Don't remind me" choice stored under SettingsKeys::kHotkeyRemind whenever it closes. Its
// frame keeps the hotkeys registered while the reminder exists.
class DlgHotKeyMessage : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgHotKeyMessage(QWidget* parent = nullptr);
    ~DlgHotKeyMessage() override;

    // Every way of closing (OK, the window's close, Escape, an answered exec) ends here, so the
    // choice is never lost.
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui_DlgHotKeyMessage> m_ui;
};
