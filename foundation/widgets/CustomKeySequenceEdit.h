#pragma once

#include <QKeySequenceEdit>

// A field that captures one hotkey chord. It needs a modifier that is not Alt alone (Alt+letter
// opens menus), keeps only the first chord, and clears on Backspace. When the keyboard does not
// type Latin letters it first asks to switch.
class CustomKeySequenceEdit : public QKeySequenceEdit {
    Q_OBJECT

public:
    using QKeySequenceEdit::QKeySequenceEdit;

signals:
    // A key press was taken and the sequence set, to the empty sequence when the chord was refused.
    void editFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
