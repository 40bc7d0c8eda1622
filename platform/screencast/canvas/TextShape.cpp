#include "canvas/TextShape.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using screencast::TextShape;

namespace {

// Points become pixels at the usual screen density, the same on every display,
// so that a text is as large as the program's own texts of that size.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// The caret is a thin bar: a twelfth of the text's height, at least a pixel.
constexpr double kCaretWidthPerHeight = 1.0 / 12;
// Glyphs may overhang their advance (italics, antialiasing); a few pixels more keep them whole.
constexpr double kOverhangPx = 3.0;

} // namespace

TextShape::TextShape(const QPointF& topLeft, double sizePt, const QColor& color, const QString& fontFamily)
    : m_topLeft(topLeft)
    , m_font(fontFamily)
    , m_color(color)
{
    m_font.setPixelSize(std::max(1, qRound(sizePt * kPixelsPerPoint)));
}

void TextShape::backspace()
{
    if (m_text.isEmpty())
        return;
    const int cut = m_text.size() >= 2 && m_text.at(m_text.size() - 1).isLowSurrogate() ? 2 : 1;
    m_text.chop(cut);
}

QRectF TextShape::caret() const
{
    const QFontMetricsF metrics(m_font);
    const double width = std::max(1.0, metrics.height() * kCaretWidthPerHeight);
    return QRectF(m_topLeft.x() + metrics.horizontalAdvance(m_text) + 1, m_topLeft.y(), width, metrics.height());
}

QRect TextShape::bounds() const
{
    const QFontMetricsF metrics(m_font);
    const QRectF advance(m_topLeft, QSizeF(metrics.horizontalAdvance(m_text), metrics.height()));
    const QRectF ink = metrics.boundingRect(m_text).translated(m_topLeft.x(), m_topLeft.y() + metrics.ascent());
    return (advance | ink | caret()).adjusted(-kOverhangPx, -kOverhangPx, kOverhangPx, kOverhangPx).toAlignedRect();
}

void TextShape::paint(QPainter& painter) const
{
    const QFontMetricsF metrics(m_font);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(QPointF(m_topLeft.x(), m_topLeft.y() + metrics.ascent()), m_text);
    if (m_caretShown)
        painter.fillRect(caret(), m_color);
}
