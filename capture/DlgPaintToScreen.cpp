/*
 * Draws a picture inside a fixed border, over a shadow stretched to the whole window. The picture
 * setters store what they are given and ask for a repaint, so the two images can arrive in either
 * order; the window size follows the picture alone. Pointer enter and leave switch the close
 * button, which ends the dialog through reject.
 */
#include "DlgPaintToScreen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The picture sits inside a border of this width on each side, where the shadow shows.
const int kBorder = 9;
} // namespace

DlgPaintToScreen::DlgPaintToScreen(QWidget* parent)
    : RyDialogBase(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QString());
    m_btnClose = new QToolButton(this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setToolTip(tr("Close"));
    m_btnClose->hide();
    connect(m_btnClose, &QToolButton::clicked, this, &DlgPaintToScreen::reject);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(m_btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->addLayout(buttonRow);
    layout->addStretch();

    postCreateDerivedDialog(false, false, nullptr);
}

void DlgPaintToScreen::setImg(QImage img)
{
    m_image = img;
    // A 200 x 100 picture gives a 218 x 118 window, so the inset rectangle in paintEvent is 200 x
    // 100 again and the picture is drawn unscaled.
    resize(img.width() + 2 * kBorder, img.height() + 2 * kBorder);
    update();
}

void DlgPaintToScreen::setShadowImg(QImage img)
{
    m_shadow = img;
    update();
}

void DlgPaintToScreen::setShowClose(bool show)
{
    // Turning it on takes effect at the next enterEvent; turning it off hides the button at once.
    m_showClose = show;
    if (!show)
        m_btnClose->hide();
}

void DlgPaintToScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_shadow.isNull())
        painter.drawImage(rect(), m_shadow);
    if (!m_image.isNull())
        painter.drawImage(rect().adjusted(kBorder, kBorder, -kBorder, -kBorder), m_image);
}

void DlgPaintToScreen::enterEvent(QEvent* event)
{
    if (m_showClose)
        m_btnClose->show();
    RyDialogBase::enterEvent(event);
}

void DlgPaintToScreen::leaveEvent(QEvent* event)
{
    m_btnClose->hide();
    RyDialogBase::leaveEvent(event);
}
