/*
 * Connects the controls of a popup to a ShadowParam that belongs to the caller. setShadowParam()
 * stores the pointer and loads the controls; from then on each slot writes its control's value
 * into the struct and emits sigImgChanged. Until a shadow is bound, the slots change no data and
 * emit nothing.
 */
#include "ShadowSetDlg.h"

#include "WaterMarkData.h"
#include "foundation/Utils.h"
#include "ui_ShadowSetDlg.h"

#include <QEvent>
#include <QImage>

namespace {
// The largest blur radius the effects thread is asked for.
const int kMaxBlur = 30;
} // namespace

ShadowSetDlg::ShadowSetDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_ShadowSetDlg>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ensurePolished();

    connect(m_ui->spinX, qOverload<int>(&QSpinBox::valueChanged), this, &ShadowSetDlg::onOffsetChagned);
    connect(m_ui->spinY, qOverload<int>(&QSpinBox::valueChanged), this, &ShadowSetDlg::onOffsetChagned);
    connect(m_ui->spinVague, qOverload<int>(&QSpinBox::valueChanged), this, &ShadowSetDlg::onVagueChagned);
    connect(m_ui->frmColor, &PicClrFrm::sigSelColor, this, &ShadowSetDlg::onSelColor);
    connect(m_ui->checkBoxShadow, &QCheckBox::stateChanged, this, &ShadowSetDlg::onApplyShadow);
    Utils::setTopWindowLevel(this, false);
}

ShadowSetDlg::~ShadowSetDlg() = default;

void ShadowSetDlg::setShadowParam(ShadowParam* shadow, QImage* image)
{
    // Bound before the controls are loaded, because the unblocked ones below can call slots that
    // write through this pointer.
    m_shadow = shadow;
    if (!m_shadow)
        return;
    // Without an image both offset ranges shrink to 0..0, so the boxes show 0.
    const QSize bounds = image ? image->size() : QSize(0, 0);
    {
        // Unblocked, a change here would run onOffsetChagned(), which stores both boxes while
        // spinY still shows the previous shadow's value.
        const QSignalBlocker blocker(m_ui->spinX);
        m_ui->spinX->setRange(0, bounds.width());
        m_ui->spinX->setValue(m_shadow->m_OffsetX);
    }
    {
        const QSignalBlocker blocker(m_ui->spinY);
        m_ui->spinY->setRange(0, bounds.height());
        m_ui->spinY->setValue(m_shadow->m_OffsetY);
    }
    // Not blocked: a blur beyond the box's range is written back as the value the box shows.
    m_ui->spinVague->setRange(0, kMaxBlur);
    // With the box at 0 and a stored blur of 45, the box goes to 30, onVagueChagned() stores 30
    // and sigImgChanged is emitted.
    m_ui->spinVague->setValue(m_shadow->m_Blur);
    m_ui->frmColor->setClr(m_shadow->m_clrShadow);
    m_ui->frmColor->setAlign(true);
    // Not blocked either: a shadow switched the other way than the box shows is reported.
    m_ui->checkBoxShadow->setChecked(m_shadow->m_bShadow);
    // Needed besides onApplyShadow(), which runs only when the check box really changes state.
    m_ui->frmShadow->setEnabled(m_shadow->m_bShadow);
}

void ShadowSetDlg::onOffsetChagned()
{
    if (!m_shadow)
        return;
    // Both boxes are stored whichever one changed. If a stored X of 250 is shown as 200, changing
    // Y from 10 to 11 stores 200 and 11.
    const int x = m_ui->spinX->value();
    const int y = m_ui->spinY->value();
    if (x == m_shadow->m_OffsetX && y == m_shadow->m_OffsetY)
        return;
    m_shadow->m_OffsetX = x;
    m_shadow->m_OffsetY = y;
    emit sigImgChanged();
}

void ShadowSetDlg::onVagueChagned()
{
    if (!m_shadow || m_ui->spinVague->value() == m_shadow->m_Blur)
        return;
    m_shadow->m_Blur = m_ui->spinVague->value();
    emit sigImgChanged();
}

void ShadowSetDlg::onSelColor(QColor clr)
{
    if (!m_shadow || clr == m_shadow->m_clrShadow)
        return;
    m_shadow->m_clrShadow = clr;
    emit sigImgChanged();
}

void ShadowSetDlg::onApplyShadow(int nState)
{
    const bool on = nState == Qt::Checked;
    m_ui->frmShadow->setEnabled(on);
    if (!m_shadow)
        return;
    // No comparison with the stored value is made here: stateChanged already comes only when the
    // box changes.
    m_shadow->m_bShadow = on;
    emit sigImgChanged();
}

void ShadowSetDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}
