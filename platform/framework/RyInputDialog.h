#pragma once

#include "RyDialogBase.h"

class QLabel;
class QLineEdit;

// Asks for one line of text. exec() returns 1 when the user confirms with OK, 0 otherwise.
class RyInputDialog : public RyDialogBase {
    Q_OBJECT
public:
    explicit RyInputDialog(QWidget* parent = nullptr, bool staysOnTop = false);

    void setLabelText(const QString& text);
    QString labelText() const;
    void setTextValue(const QString& text);
    QString textValue() const;
    void setMaxLength(int length);
    int maxLength() const;

protected:
    RyModalRequest modalRequest() const override;
    int applyModalAnswer(const RyModalAnswer& answer) override;

private:
    QLabel* m_label;
    QLineEdit* m_edit;
};
