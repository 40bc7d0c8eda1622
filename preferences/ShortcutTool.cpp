/*
 * Builds a row of four buttons and runs the preferences window for them. A click goes out as
 * sigShowOptionDlg and comes back as a call of showOptionDlg(), which stays in a nested event loop
 * until the window closes. Meanwhile m_optionDlg bars a second window and lets hideOptionDlg() end
 * that loop.
 */
#include "ShortcutTool.h"

#include "OptionDialog.h"

#include "foundation/Utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

ShortcutTool::ShortcutTool(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_btnRecordSetting = addPageButton("btnRecordSetting");
    m_btnMouseSetting = addPageButton("btnMouseSetting");
    m_btnHotkeySetting = addPageButton("btnHotkeySetting");
    m_btnOutputSetting = addPageButton("btnOutputSetting");
    // Needs all four buttons, since it sets their tooltips without a null check.
    retranslate();
}

QToolButton* ShortcutTool::addPageButton(const char* objectName)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(objectName));
    connect(button, &QToolButton::clicked, this, &ShortcutTool::onActionOptionsClicked);
    layout()->addWidget(button);
    return button;
}

void ShortcutTool::onActionOptionsClicked()
{
    const QObject* button = sender();
    // Stays for m_btnRecordSetting, and for a direct call, where sender() is null.
    SETTINGPAGE page = SettingPage_Record;
    if (button == m_btnHotkeySetting)
        page = SettingPage_Hotkey;
    else if (button == m_btnMouseSetting)
        page = SettingPage_Mouse;
    else if (button == m_btnOutputSetting)
        page = SettingPage_Output;
    emit sigShowOptionDlg(page);
}

void ShortcutTool::showOptionDlg(SETTINGPAGE page)
{
    if (m_optionDlg)
        return;
    // Turns null if this object is destroyed during exec(); after that no member may be touched.
    const QPointer<ShortcutTool> alive(this);
    m_optionDlg = new OptionDialog(this);
    m_optionDlg->showSettingPage(page);
    m_optionDlg->init();
    m_optionDlg->adjustSize();
    m_optionDlg->ensurePolished();
    m_optionDlg->showModal();
    // Opened by a click and modal: the keyboard goes to it, unlike the floating windows.
    Utils::changeActivateWindow(m_optionDlg, true);
    m_optionDlg->exec();
    // The bar, and the window with it, may have gone with the program while the window was up.
    if (!alive)
        return;
    // Deleting clears the QPointer before the signal goes out, so a receiver can already open the
    // window again.
    delete m_optionDlg;
    emit sigHideOptionDlg();
}

void ShortcutTool::hideOptionDlg()
{
    // reject() makes exec() return in showOptionDlg(), which does the deleting; deleting here
    // would pull the window from under its own loop.
    if (m_optionDlg && !m_optionDlg->isHidden())
        m_optionDlg->reject();
}

void ShortcutTool::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void ShortcutTool::retranslate()
{
    m_btnRecordSetting->setToolTip(tr("Record settings"));
    m_btnMouseSetting->setToolTip(tr("Mouse settings"));
    m_btnHotkeySetting->setToolTip(tr("Hotkey settings"));
    m_btnOutputSetting->setToolTip(tr("Output settings"));
}
