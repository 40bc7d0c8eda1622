#pragma once

#include "RyDialogBase.h"

#include <memory>

class Ui_DlgQuitMessage;

// Asks, when the program is closed, whether to quit or keep running in the tray, and offers not
// to ask again. OK stores the choice; Cancel and closing store nothing.
class DlgQuitMessage : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgQuitMessage(QWidget* parent);
    ~DlgQuitMessage() override;

public slots:
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;
    RyModalRequest modalRequest() const override;

private:
    std::unique_ptr<Ui_DlgQuitMessage> m_ui;
};
