#pragma once

#include "RyDialogBase.h"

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

private slots:
    void onToSelectPath();

private:
    std::unique_ptr<Ui::DlgRecingSizetip> m_ui;
};
