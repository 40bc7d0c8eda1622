/*
 * Turns key presses into the text of a hotkey and paints the field around that text. A press
 * clears the hotkey, is ignored, or replaces the whole text with the new combination, and the
 * release that follows drops the focus. Painting works from the text and focus these handlers
 * leave behind.
 */
#include "CustomLineEdit.h"

#include "MapUtils.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
const qreal kFrameLineWidth = 2;
} // namespace

CustomLineEdit::CustomLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Keys must arrive as they are pressed, not composed by an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CustomLineEdit::setTipText(const QString& text)
{
    m_tipText = text;
    update();
}

void CustomLineEdit::keyPressEvent(QKeyEvent* event)
{
    // The base handler is never called: the field shows captured keys, never typed text.
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        setText(QCoreApplication::translate("QLineEdit", "No Hotkey"));
        return;
    }
    // The key is looked up by its portable name without modifiers, so a key the map lacks leaves
    // the shown hotkey unchanged.
    const QString name = QKeySequence(key).toString(QKeySequence::PortableText);
    if (!MapUtils::instance()->keyMap().contains(name))
        return;
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt)
        return;

    int combination = key;
    const Qt::KeyboardModifiers held = event->modifiers();
    // Modifiers are bits above the key code: Ctrl+Shift+A becomes 0x41 | 0x02000000 | 0x04000000 =
    // 0x06000041. Other modifiers, such as Meta, are not copied.
    if (held & Qt::ShiftModifier)
        combination |= Qt::SHIFT;
    if (held & Qt::ControlModifier)
        combination |= Qt::CTRL;
    if (held & Qt::AltModifier)
        combination |= Qt::ALT;
    setText(QKeySequence(combination).toString(QKeySequence::NativeText));
}

void CustomLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    clearFocus();
    // Bypasses QLineEdit; the QWidget handler ignores the event, so it travels on to the parent.
    QWidget::keyReleaseEvent(event);
}

void CustomLineEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    update();
}

void CustomLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus() && !m_showTipWhenFocused)
        return;

    // After Backspace the field holds the "No Hotkey" words, so it is not empty and no tip is
    // drawn.
    if (text().isEmpty() && !m_tipText.isEmpty()) {
        QFont tipFont = font();
        tipFont.setItalic(m_tipItalic);
        painter.setFont(tipFont);
        painter.setPen(m_tipColor);
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_tipText);
    }

    if (hasFocus()) {
        // The frame follows the widget's edge, whether or not a tip is shown.
        const qreal inset = m_penWidth / 2;
        const QRectF edge(0, 0, width() - 1, height() - 1);
        QPen pen(m_selectColor, kFrameLineWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(edge.adjusted(inset, inset, -inset, -inset), m_xRadius, m_yRadius);
    }
}
