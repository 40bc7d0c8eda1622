#include "DlgHotKeyMessage.h"

#include "Log.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/Utils.h"
#include "ui_DlgHotKeyMessage.h"

#include <QEvent>

DlgHotKeyMessage::DlgHotKeyMessage(QWidget* parent)
    : RyDialogBase(parent)
    , m_ui(std::make_unique<Ui_DlgHotKeyMessage>())
{
    m_ui->setupUi(this);
    // The reminder is left with OK; customised hints keep the title bar but drop its close button.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
    // OK goes on to the recording; Escape turns the start down.
    connect(m_ui->btnOK, &QAbstractButton::clicked, this, &DlgHotKeyMessage::accept);
    m_ui->frmMASShortcut->setPreviousRecord();
    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

DlgHotKeyMessage::~DlgHotKeyMessage() = default;

void DlgHotKeyMessage::done(int result)
{
    const bool dontRemind = m_ui->chbRemindAgain->isChecked();
    if (!Settings::set(SettingsKeys::kHotkeyRemind, dontRemind))
        Log("DlgHotKeyMessage", 2, "cannot store %s", SettingsKeys::kHotkeyRemind);
    RyDialogBase::done(result);
}

void DlgHotKeyMessage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    RyDialogBase::changeEvent(event);
}
