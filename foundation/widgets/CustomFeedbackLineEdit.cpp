/*
 * Lets QLineEdit paint itself, then draws the hint on top while the text is empty. The hint is
 * only painted, so text() never contains it.
 */
#include "CustomFeedbackLineEdit.h"

#include "RyProductInfo.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
const int kTipPointSize = 10;
const int kTipLeftInset = 4;
} // namespace

CustomFeedbackLineEdit::CustomFeedbackLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    ensurePolished(); // the skin's colours are there at once
}

QString CustomFeedbackLineEdit::tipFontFamily()
{
    const QString configured = RyProductInfo::extendParam(QStringLiteral("fontFamily"), QString());
    return configured.isEmpty() ? QApplication::font().family() : configured;
}

void CustomFeedbackLineEdit::paintEvent(QPaintEvent* event)
{
    // This comes first because it paints the background, which would otherwise cover the hint.
    QLineEdit::paintEvent(event);
    if (hasFocus() && !m_showTipWhenFocused)
        return;
    if (!text().isEmpty() || m_tipText.isEmpty())
        return;

    QPainter painter(this);
    painter.setPen(m_tipTextClr.isValid() ? m_tipTextClr : QColor(Qt::lightGray));
    QFont tipFont(tipFontFamily(), kTipPointSize, QFont::Normal, false);
    if (m_tipItalic) {
        // Italic replaces the whole hint font: family and size then come from the widget, not from
        // tipFontFamily() and kTipPointSize.
        tipFont = font();
        tipFont.setItalic(true);
    }
    painter.setFont(tipFont);

    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // Only the left edge moves, so the area gets narrower and its right edge stays put.
    area.setLeft(area.left() + kTipLeftInset);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_tipText);
}
