#pragma once

#include "RyDialogBase.h"

#include <memory>

namespace Ui {
class DlgMsgBoxWithCheckbox;
}

// A small message box with OK, Cancel and a "Don't remind me" check box; the concrete box binds
// the check box to its setting.
class DlgMsgBoxWithCheckbox : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgMsgBoxWithCheckbox(QWidget* parent);
    ~DlgMsgBoxWithCheckbox() override;

    // Loads the check box from the setting; the concrete box's constructor calls it.
    virtual void init() = 0;

protected:
    std::unique_ptr<Ui::DlgMsgBoxWithCheckbox> m_ui;

private:
    // Tells the modal answerer the message too.
    RyModalRequest modalRequest() const override;
};
