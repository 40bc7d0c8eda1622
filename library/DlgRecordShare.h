#pragma once

#include "RyDialogBase.h"

#include <QString>

#include <memory>

namespace Ui {
class DlgRecordShare;
}

// Offers one button per sharing site that the product data gives an address for. A button opens
// its site's page in the desktop's browser and closes the dialog; nothing is uploaded. An address
// may hold "%1", which becomes the recording's file name.
class DlgRecordShare : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgRecordShare(QWidget* parent, const QString& filePath = QString());
    ~DlgRecordShare() override;

public slots:
    void openShare();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::DlgRecordShare> m_ui;
    QString m_fileName;
};
