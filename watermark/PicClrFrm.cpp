/*
 * A button painted in the current colour that opens a colour popup beneath itself. A pick in the
 * popup goes through setClr, which stores and paints it, and is then announced with sigSelColor; a
 * direct call to setClr repaints the button without that signal.
 */
#include "PicClrFrm.h"

#include "PickClrDlg.h"
#include "WaterMarkDataManage.h"
#include "ui_PicClrFrm.h"

PicClrFrm::PicClrFrm(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui_PicClrFrm>())
{
    m_ui->setupUi(this);
    ensurePolished();
    m_popup = new PickClrDlg(this);
    connect(m_popup, &PickClrDlg::sigSelColor, this, [this](const QColor& clr) {
        setClr(clr);
        emit sigSelColor(clr);
    });
    connect(m_ui->btnCurClr, &QToolButton::clicked, this, &PicClrFrm::showPopup);
    setClr(m_curClr);
}

PicClrFrm::~PicClrFrm() = default;

void PicClrFrm::setClr(const QColor& clr)
{
    m_curClr = clr;
    // name() gives #rrggbb, so the alpha stays in m_curClr but is not painted.
    m_ui->btnCurClr->setStyleSheet(QStringLiteral("background-color:%1").arg(clr.name()));
}

void PicClrFrm::setAlign(bool align)
{
    m_align = align;
}

void PicClrFrm::showPopup()
{
    m_popup->setClr(m_curClr);
    setPosMVFontEditDlg(m_popup, m_ui->btnCurClr, m_ui->btnCurClr->rect());
    m_popup->show();
    m_popup->activateWindow();
}

void PicClrFrm::setPosMVFontEditDlg(QWidget* popup, QWidget* anchor, QRect rect) const
{
    if (!popup || !anchor || !rect.isValid())
        return;
    if (m_align) {
        // Left-aligned below, or moved to stay on the screen: the placement every popup of the
        // watermark dialogs shares.
        WaterMarkDataManage::setPosShowDlg(popup, anchor, rect);
        return;
    }
    QRect placed(QPoint(), popup->size());
    // A QRect's right edge is its last pixel: a 20x20 button at global (100,50) ends at (119,69),
    // so a popup 50 wide lands at (70,70), right edges flush.
    placed.moveTopRight(anchor->mapToGlobal(rect.bottomRight()) + QPoint(0, 1));
    popup->move(placed.topLeft());
}
