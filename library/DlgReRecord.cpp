#include "DlgReRecord.h"

#include "Log.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "ui_DlgMsgBoxWithCheckbox.h"

DlgReRecord::DlgReRecord(QWidget* parent)
    : DlgMsgBoxWithCheckbox(parent)
{
    init();
}

DlgReRecord::~DlgReRecord()
{
    // Stored here, not on a button, so that a box left with Cancel keeps its tick too.
    const int dontRemind = m_ui->chkRemind->isChecked() ? 1 : 0;
    if (!Settings::set(SettingsKeys::kReRecordRemind, dontRemind))
        Log("DlgReRecord", 2, "cannot store %s", SettingsKeys::kReRecordRemind);
}

void DlgReRecord::init()
{
    m_ui->chkRemind->setChecked(Settings::number(SettingsKeys::kReRecordRemind) != 0);
}

QString DlgReRecord::registerKey()
{
    return QString::fromLatin1(SettingsKeys::kReRecordRemind);
}
