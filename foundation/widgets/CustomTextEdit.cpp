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
    ensurePolished(); // the skin's colours are there at once
}

void CustomTextEdit::setTipText(const QString& text)
{
    m_tipText = text;
    m_tip->setText(text);
    m_tip->ensurePolished();
    update();
    viewport()->update();
}

void CustomTextEdit::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    if (!toPlainText().isEmpty() || m_tipText.isEmpty()) {
        m_tip->hide();
        return;
    }
    m_tip->setGeometry(QRect(kTipTopLeft, QPoint(width() - 1, height() - 1)));
    if (m_tipTextClr.isValid())
        m_tip->setTipTextClr(m_tipTextClr);
    m_tip->show();
    m_tip->raise();
}

bool CustomTextEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tip)
        return event->type() != QEvent::Paint;
    return QAbstractScrollArea::eventFilter(watched, event);
}
