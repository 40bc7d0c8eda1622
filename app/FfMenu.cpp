/*
 * Column of checkable buttons whose clicks are passed on as the menu's own signals. A button goes
 * into both the layout and an exclusive group, a frame into the layout alone; removal undoes these
 * steps and then deletes the widget.
 */
#include "FfMenu.h"

#include "ui_FfMenu.h"

#include <QButtonGroup>

FfMenu::FfMenu(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui_FfMenu>())
{
    m_ui->setupUi(this);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this, &FfMenu::buttonClicked);
    connect(m_ui->btnManager, &QToolButton::clicked, this, &FfMenu::manageClicked);
    // Polishing now instead of at the first show makes the styled size available beforehand.
    ensurePolished();
}

FfMenu::~FfMenu() = default;

void FfMenu::addButton(QAbstractButton* button)
{
    m_ui->buttonLayout->addWidget(button);
    m_group->addButton(button);
}

void FfMenu::addButtons(const QList<QAbstractButton*>& buttons)
{
    for (QAbstractButton* button : buttons)
        addButton(button);
}

void FfMenu::removeButton(QAbstractButton* button)
{
    // The pointer is only compared with those in the group, not followed, so one that was removed
    // before does no harm.
    if (!button || !m_group->buttons().contains(button))
        return;
    m_group->removeButton(button);
    m_ui->buttonLayout->removeWidget(button);
    delete button;
}

void FfMenu::addFrame(QFrame* frame)
{
    m_ui->buttonLayout->addWidget(frame);
}

void FfMenu::removeFrame(QFrame* frame)
{
    if (!frame || m_ui->buttonLayout->indexOf(frame) < 0)
        return;
    m_ui->buttonLayout->removeWidget(frame);
    delete frame;
}

void FfMenu::clearButtonChecked()
{
    // An exclusive group refuses to uncheck its checked button.
    m_group->setExclusive(false);
    if (QAbstractButton* checked = m_group->checkedButton())
        checked->setChecked(false);
    m_group->setExclusive(true);
}

void FfMenu::setManagerBtnVisable(bool visible)
{
    m_ui->btnManager->setVisible(visible);
}

void FfMenu::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Other buttons get no new text here; their texts belong to the code that added them.
    if (event->type() == QEvent::LanguageChange)
        m_ui->btnManager->setText(tr("Manage"));
}
