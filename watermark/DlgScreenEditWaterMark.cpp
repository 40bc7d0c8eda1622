#include "DlgScreenEditWaterMark.h"

#include "foundation/Utils.h"
#include "ui_DlgScreenEditWaterMark.h"

#include <QKeyEvent>

DlgScreenEditWaterMark::DlgScreenEditWaterMark(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui_DlgScreenEditWaterMark>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_ui->frmContent->setDrawBtnOk(true);
    connect(m_ui->frmContent, &WatermarkEditorFrame::sgAcceptDlg, this, &QDialog::accept);
    postCreateDerivedDialog(false, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

DlgScreenEditWaterMark::~DlgScreenEditWaterMark() = default;

WatermarkEditorFrame* DlgScreenEditWaterMark::getScreenEditWaterMarkFrame() const
{
    return m_ui->frmContent;
}

void DlgScreenEditWaterMark::keyPressEvent(QKeyEvent* event)
{
    // The placement is already in the record: Escape keeps it, as "OK" does. The standard
    // handling would reject the dialog just accepted.
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    RyDialogBase::keyPressEvent(event);
}
