#pragma once

#include "RyDialogBase.h"

#include <functional>
#include <memory>

namespace Ui {
class DlgRecingSizetip;
}

// The low-disk tip: shown while a recording is paused because its temporary folder is short of
// space. exec() returns Accepted once another temporary folder was chosen and stored.
class DlgRecingSizetip : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgRecingSizetip(QWidget* parent = nullptr);
    ~DlgRecingSizetip() override;

    // The low-disk pause of a recording: the tip, window-modal over parent, is shown again after
    // each folder change until enoughSpace() says the space suffices, the user cancels or the
    // recording stops meanwhile. The tray's actions are off while it shows. False when parent
    // was deleted meanwhile (a stop from the tray or a hotkey lets its owner go).
    static bool waitForSpace(QWidget* parent, const std::function<bool()>& enoughSpace);

private slots:
    void onToSelectPath();

private:
    std::unique_ptr<Ui::DlgRecingSizetip> m_ui;
};
