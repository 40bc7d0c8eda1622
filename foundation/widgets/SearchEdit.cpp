/*
 * Paints an italic hint over an ordinary line edit, and fetches its translation again when the
 * language changes.
 */
#include "SearchEdit.h"

#include <QPaintEvent>
#include <QPainter>

SearchEdit::SearchEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_hint(tr("Search"))
{
    ensurePolished(); // the skin's colours are there at once
}

void SearchEdit::paintEvent(QPaintEvent* event)
{
    // The base class paints first; its background would otherwise cover the hint.
    QLineEdit::paintEvent(event);
    if (hasFocus() || !text().isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(m_textColor);
    QFont hintFont = font();
    hintFont.setItalic(true);
    painter.setFont(hintFont);
    QRect area = event->rect();
    // Moves only the left edge; the right edge stays, so the area gets narrower.
    area.setLeft(m_textHOffset);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_hint);
}

void SearchEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_hint = tr("Search");
        update();
    }
}
