/*
 * Asks for confirmation with a check box tied to the kDeleteLocalFile setting. The constructor
 * loads the stored choice and accept() writes it back, so Cancel leaves the setting alone. Callers
 * read the choice through deletesLocalFile(), not from the dialog.
 */
#include "DlgDeleteFile.h"

#include "Log.h"
#include "RyProductInfo.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/Utils.h"
#include "ui_DlgDeleteFile.h"

#include <QEvent>

DlgDeleteFile::DlgDeleteFile(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui::DlgDeleteFile>())
{
    m_ui->setupUi(this);
    setWindowTitle(RyProductInfo::productName());
    // Connected to this class's accept(), which stores the check box before closing.
    connect(m_ui->btnOk, &QAbstractButton::clicked, this, &DlgDeleteFile::accept);
    connect(m_ui->btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);
    m_ui->chbDelete->setChecked(deletesLocalFile());
    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

DlgDeleteFile::~DlgDeleteFile() = default;

bool DlgDeleteFile::deletesLocalFile()
{
    return Settings::flag(SettingsKeys::kDeleteLocalFile);
}

void DlgDeleteFile::accept()
{
    // A setting that cannot be stored is only logged; the dialog still closes as accepted, and
    // deletesLocalFile() does not reflect the new choice.
    if (!Settings::set(SettingsKeys::kDeleteLocalFile, m_ui->chbDelete->isChecked()))
        Log("DlgDeleteFile", 2, "cannot store %s", SettingsKeys::kDeleteLocalFile);
    RyDialogBase::accept();
}

void DlgDeleteFile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    RyDialogBase::changeEvent(event);
}

RyModalRequest DlgDeleteFile::modalRequest() const
{
    RyModalRequest request = RyDialogBase::modalRequest();
    // Adds the question as the label shows it, in the current language.
    request.text = m_ui->lblDelInfo->text();
    return request;
}
