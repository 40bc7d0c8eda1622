#include "ShortcutTool.h"

#include "Log.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace {
const char* const kLogTag = "ShortcutTool";
}

ShortcutTool::ShortcutTool(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_btnRecordSetting = addPageButton("btnRecordSetting");
    m_btnMouseSetting = addPageButton("btnMouseSetting");
    m_btnHotkeySetting = addPageButton("btnHotkeySetting");
    m_btnOutputSetting = addPageButton("btnOutputSetting");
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
    // No preferences window exists yet; the asker still hears that the window is closed again, so
    // whatever it hid or released for it comes back.
    Log(kLogTag, 1, "preferences window not available yet (page %d)", static_cast<int>(page));
    emit sigHideOptionDlg();
}

void ShortcutTool::hideOptionDlg()
{
    // Nothing to hide: showOptionDlg opens no window yet.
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
