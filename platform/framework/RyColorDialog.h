#pragma once

#include "RyDialogBase.h"

#include <QColor>

class QColorDialog;

// The framework's full colour dialog. exec() returns 1 when a colour is accepted; currentColor()
// and selectedColor() then give it. selectedColor() is invalid until a colour is accepted.
class RyColorDialog : public RyDialogBase {
    Q_OBJECT
public:
    explicit RyColorDialog(const QColor& current = QColor(Qt::white), QWidget* parent = nullptr);

    void setCurrentColor(const QColor& color);
    QColor currentColor() const;
    QColor selectedColor() const { return m_selected; }

public slots:
    void accept() override;

protected:
    RyModalRequest modalRequest() const override;
    int applyModalAnswer(const RyModalAnswer& answer) override;

private:
    QColorDialog* m_picker;
    QColor m_selected;
};
