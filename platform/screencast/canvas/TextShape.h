#pragma once

#include "canvas/CanvasShape.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace screencast {

// One line of text whose top left is where it was clicked. While it is typed
// it shows a caret after its last character.
class TextShape final : public CanvasShape {
public:
    TextShape(const QPointF& topLeft, double sizePt, const QColor& color, const QString& fontFamily);

    void extend(const QPointF&) override { }
    bool isEmpty() const override { return m_text.isEmpty(); }
    QRect bounds() const override;
    void paint(QPainter& painter) const override;

    QString text() const { return m_text; }
    void type(const QString& text) { m_text += text; }
    // Takes the last character away (both halves of a surrogate pair).
    void backspace();
    void setCaretShown(bool shown) { m_caretShown = shown; }

private:
    QRectF caret() const;

    QPointF m_topLeft;
    QFont m_font;
    QColor m_color;
    QString m_text;
    bool m_caretShown = false;
};

} // namespace screencast
