#include "DlgHotKeyMessage.h"

#include "Log.h"
#include "RySettings.h"
#include "SettingsKeys.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const kLogTag = "DlgHotKeyMessage";
} // namespace

DlgHotKeyMessage::DlgHotKeyMessage(QWidget* parent)
    : RyDialogBase(parent)
{
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_lblHint = new QLabel(this);
    m_lblHint->setObjectName(QStringLiteral("lblHint"));
    m_lblHint->setWordWrap(true);
    m_chbRemindAgain = new QCheckBox(this);
    m_chbRemindAgain->setObjectName(QStringLiteral("chbRemindAgain"));
    m_btnOK = new QPushButton(this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(m_btnOK, &QPushButton::clicked, this, &DlgHotKeyMessage::close);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_chbRemindAgain);
    buttonRow->addStretch();
    buttonRow->addWidget(m_btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_lblHint);
    layout->addLayout(buttonRow);
    retranslate();

    // The reminder is left with OK; customised hints keep the title bar but drop its close button.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
    postCreateDerivedDialog(true, false, nullptr);
}

void DlgHotKeyMessage::done(int result)
{
    const bool dontRemind = m_chbRemindAgain->isChecked();
    if (!RySettings::setApplicationParam(SettingsKeys::kHotkeyRemind, dontRemind))
        Log(kLogTag, 2, "cannot store %s", SettingsKeys::kHotkeyRemind);
    RyDialogBase::done(result);
}

void DlgHotKeyMessage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    RyDialogBase::changeEvent(event);
}

void DlgHotKeyMessage::retranslate()
{
    m_label->setText(tr("You can use the hotkeys to control program."));
    m_lblHint->setText(tr("You can select hotkeys option, then enter the hotkeys on the keyboard, and we'll save "
                          "them automatically."));
    m_chbRemindAgain->setText(tr("Don't remind me"));
    m_btnOK->setText(tr("OK"));
}
