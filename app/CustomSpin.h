#pragma once

#include <QSpinBox>

// A size input that reports a new value only when the user confirms it: typing changes the value
// silently; Return, Enter, the arrow and page keys report at once, and leaving the box reports a
// value that differs from the one it had when the box was entered.
class CustomSpin : public QSpinBox {
    Q_OBJECT

public:
    explicit CustomSpin(QWidget* parent = nullptr);

    // The value in physical pixels; the box shows half of it in half-size mode.
    void setCustomValue(int value);
    void setCustomRange(int minimum, int maximum);
    int customValue() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_valueAtFocusIn = 0;
};
