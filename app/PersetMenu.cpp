#include "PersetMenu.h"

#include "FfMenu.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

PersetMenu::PersetMenu()
    : QWidgetAction(nullptr)
    , m_listFrame(new FfMenu())
{
    m_headerFrame = new QFrame(m_listFrame);
    m_headerFrame->setObjectName(QStringLiteral("frmMenuGroupNameBg"));
    auto* headerLayout = new QHBoxLayout(m_headerFrame);
    // The skin spaces the header with its padding.
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLabel = new QLabel(m_headerFrame);
    m_headerLabel->setObjectName(QStringLiteral("lblMenuGroupName"));
    auto* line = new QFrame(m_headerFrame);
    line->setObjectName(QStringLiteral("groupline"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    headerLayout->addWidget(m_headerLabel);
    headerLayout->addWidget(line, 1);
    m_listFrame->addFrame(m_headerFrame);
    m_listFrame->setManagerBtnVisable(false);

    m_btnVideo = addPresetButton(true);
    m_btnAudio = addPresetButton(true);
    m_btnWindow = addPresetButton(true);
    // Choosing the webcam leaves no preset marked.
    m_btnWebcam = addPresetButton(false);
    changeLanguage();
}

PersetMenu::~PersetMenu()
{
    // Takes the frame back from the menus first: the base class would delete it at once, once per menu.
    if (m_listFrame) {
        releaseWidget(m_listFrame);
        m_listFrame->deleteLater();
    }
}

QRadioButton* PersetMenu::addPresetButton(bool checkable)
{
    auto* button = new QRadioButton(m_listFrame);
    button->setObjectName(QStringLiteral("btnMenuPreset"));
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    m_listFrame->addButton(button);
    m_buttons.append(button);
    return button;
}

QWidget* PersetMenu::createWidget(QWidget* parent)
{
    m_listFrame->setParent(parent);
    return m_listFrame;
}

void PersetMenu::deleteWidget(QWidget* widget)
{
    // A menu that drops the action, or is destroyed, would delete the one list frame that this
    // action and the main window's connections still use; it is only handed back.
    if (widget != m_listFrame) {
        QWidgetAction::deleteWidget(widget);
        return;
    }
    widget->hide();
    widget->setParent(nullptr);
}

QAbstractButton* PersetMenu::getButtonByName(const QString& name) const
{
    const int position = getChooseWhat(name);
    return position > 0 ? m_buttons.at(position - 1) : nullptr;
}

int PersetMenu::getChooseWhat(const QString& name) const
{
    for (int index = 0; index < m_buttons.size(); ++index) {
        if (m_buttons.at(index)->text() == name)
            return index + 1;
    }
    return 0;
}

void PersetMenu::changeLanguage()
{
    const QList<QPair<QRadioButton*, QString>> presets = {
        { m_btnVideo, tr("Video Recorder") },
        { m_btnAudio, tr("Audio Recorder") },
        { m_btnWindow, tr("Window Recorder") },
        { m_btnWebcam, tr("Webcam Recorder") },
    };
    for (const auto& preset : presets) {
        preset.first->setText(preset.second);
        preset.first->setToolTip(preset.second);
    }
    m_headerLabel->setText(tr("Default"));
}

void PersetMenu::addPreserMenuAction(const QString& name)
{
    QRadioButton* button = addPresetButton(true);
    button->setToolTip(name);
    button->setText(QFontMetrics(button->font()).elidedText(name, Qt::ElideRight, m_listFrame->width()));
}

void PersetMenu::clearCheckButton()
{
    m_listFrame->clearButtonChecked();
}
