#pragma once

#include <QComboBox>

// A combo box the mouse wheel never changes; the wheel goes on to the parent (a scroll area scrolls).
class NoWheelCombobox : public QComboBox {
public:
    explicit NoWheelCombobox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};
