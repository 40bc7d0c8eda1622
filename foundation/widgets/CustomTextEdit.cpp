#include "CustomTextEdit.h"

#include "TextWidget.h"

#include <QEvent>

namespace {
// Where the hint starts, so it lines up with the first line of typed text.
const QPoint kTipTopLeft(11, 4);
} // namespace

CustomTextEdit::CustomTextEdit(QWidget* parent)
    : QTextEdit(parent)
    , m_tip(new TextWidget(this))
{
    m_tip->setObjectName(QStringLiteral("tipOverlay"));
    m_tip->hide();
    // Clicks on the hint reach the edit beneath, so the user can click it to start typing.
    m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tip->installEventFilter(this);
    connect(this, &QTextEdit::textChanged, this, &CustomTextEdit::placeTip);
    ensurePolished(); // the skin's colours are there at once
}

void CustomTextEdit::setTipText(const QString& text)
{
    m_tipText = text;
    m_tip->setText(text);
    m_tip->ensurePolished();
    placeTip();
    m_tip->update();
}

void CustomTextEdit::setTipTextClr(const QColor& color)
{
    m_tipTextClr = color;
    m_tip->setTipTextClr(color);
    m_tip->update();
}

void CustomTextEdit::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    placeTip();
}

void CustomTextEdit::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    placeTip();
}

// Shown or hidden outside painting: a child shown while its parent paints is not drawn until
// something paints the parent again, so the hint of a fresh form would stay invisible.
void CustomTextEdit::placeTip()
{
    const bool wanted = toPlainText().isEmpty() && !m_tipText.isEmpty();
    m_tip->setGeometry(QRect(kTipTopLeft, QPoint(width() - 1, height() - 1)));
    m_tip->setVisible(wanted);
    if (wanted)
        m_tip->raise();
}

bool CustomTextEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tip)
        return event->type() != QEvent::Paint;
    return QAbstractScrollArea::eventFilter(watched, event);
}
