#pragma once

#include "RyDialogBase.h"

#include <memory>

namespace Ui {
class DlgDeleteFile;
}

// Confirms removing recordings from the recordings list; its check box says whether their files go
// to the trash too, and is remembered when the user confirms.
class DlgDeleteFile : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgDeleteFile(QWidget* parent);
    ~DlgDeleteFile() override;

    // Whether confirmed removals move the files to the trash; true until the user says otherwise.
    static bool deletesLocalFile();

public slots:
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;
    RyModalRequest modalRequest() const override;

private:
    std::unique_ptr<Ui::DlgDeleteFile> m_ui;
};
