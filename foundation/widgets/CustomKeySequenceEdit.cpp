/*
 * Records one hotkey chord: the base class takes the key press, then the result is cut to its
 * first chord and emptied if that is no valid hotkey. Before that, an unsuitable input method must
 * be switched, or the key press is dropped.
 */
#include "CustomKeySequenceEdit.h"

#include "foundation/Utils.h"
#include "inputMethod.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>

namespace {
const int kModifierBits = Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::META;

// A hotkey chord holds a modifier, and Alt is not its first one (Meta and Ctrl come before it).
bool isHotkeyChord(int chord)
{
    const int modifiers = chord & kModifierBits;
    // Ctrl+Alt+A passes; Alt+A and Shift+Alt+A do not, and a plain A already fails for having no
    // modifier.
    const bool altLeads = (modifiers & Qt::ALT) && !(modifiers & (Qt::META | Qt::CTRL));
    return modifiers != 0 && !altLeads;
}
} // namespace

void CustomKeySequenceEdit::keyPressEvent(QKeyEvent* event)
{
    if (!inputMethod::currentInputMethodIsABC()) {
        const QString question = QCoreApplication::translate("QKeySequenceEdit",
            "The current input method doesn't support shortcut keys. Please click \"OK\" button to switch to system default input method.");
        if (Utils::showMacWindowMessage(MsgType_Info, this, question, MsgButton_OkCancel) != QDialogButtonBox::Ok)
            return;
        inputMethod::setInputMethodABC();
    }
    if (event->key() == Qt::Key_Backspace) {
        clear();
        return;
    }

    QKeySequenceEdit::keyPressEvent(event);
    const QKeySequence recorded = keySequence();
    // A key sequence can hold several chords; an empty one gives 0, which isHotkeyChord rejects.
    const int chord = recorded.isEmpty() ? 0 : recorded[0];
    setKeySequence(isHotkeyChord(chord) ? QKeySequence(chord) : QKeySequence());
    emit editFinished();
}
