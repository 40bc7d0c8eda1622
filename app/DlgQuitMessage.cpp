/*
 * Question shown on closing, with the stored preference preselected. accept() writes the choice
 * and the reminder flag before the base class closes the dialog, while Cancel goes straight to
 * reject and so bypasses the writing. The texts follow a language change while the dialog is open.
 */
#include "DlgQuitMessage.h"

#include "Log.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/Utils.h"
#include "recorder/RecordParameter.h"
#include "ui_DlgQuitMessage.h"

DlgQuitMessage::DlgQuitMessage(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui_DlgQuitMessage>())
{
    m_ui->setupUi(this);
    if (RecordParameter::instance()->isCloseWhenClose())
        m_ui->rdbClose->setChecked(true);
    else
        m_ui->rdbTray->setChecked(true);
    connect(m_ui->btnOK, &QAbstractButton::clicked, this, &DlgQuitMessage::accept);
    connect(m_ui->btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

DlgQuitMessage::~DlgQuitMessage() = default;

void DlgQuitMessage::accept()
{
    if (m_ui->rdbTray->isChecked())
        RecordParameter::instance()->setCloseWhenClose(false);
    else if (m_ui->rdbClose->isChecked())
        RecordParameter::instance()->setCloseWhenClose(true);
    // A failed write is logged and no more; the dialog still closes as accepted.
    if (!Settings::set(SettingsKeys::kRemindClose, m_ui->chbRemindAgain->isChecked()))
        Log("DlgQuitMessage", 2, "cannot store %s", SettingsKeys::kRemindClose);
    RyDialogBase::accept();
}

void DlgQuitMessage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    RyDialogBase::changeEvent(event);
}

// Adds the question to the base dialog's request. The text is read from the label, so it is in the
// language last set by retranslateUi.
RyModalRequest DlgQuitMessage::modalRequest() const
{
    RyModalRequest request = RyDialogBase::modalRequest();
    request.text = m_ui->label->text();
    return request;
}
