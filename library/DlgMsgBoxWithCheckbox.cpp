/*
 * Builds the parts that the concrete boxes share: the form, the title and the two buttons. The
 * check box is left to the derived class.
 */
#include "DlgMsgBoxWithCheckbox.h"

#include "RyProductInfo.h"
#include "foundation/Utils.h"
#include "ui_DlgMsgBoxWithCheckbox.h"

// Does not call init(): during this constructor the derived part does not exist yet, so a virtual
// call could not reach its override.
DlgMsgBoxWithCheckbox::DlgMsgBoxWithCheckbox(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui::DlgMsgBoxWithCheckbox>())
{
    m_ui->setupUi(this);
    setWindowTitle(RyProductInfo::productName());
    connect(m_ui->btnOK, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

DlgMsgBoxWithCheckbox::~DlgMsgBoxWithCheckbox() = default;

RyModalRequest DlgMsgBoxWithCheckbox::modalRequest() const
{
    RyModalRequest request = RyDialogBase::modalRequest();
    // Read on each request, so a text the derived box has put in the label is the one reported.
    request.text = m_ui->label->text();
    return request;
}
