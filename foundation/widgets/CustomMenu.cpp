/*
 * Adjusts a popup menu's window level once, then switches its activation on when it shows and off
 * when it hides.
 */
#include "CustomMenu.h"

#include "foundation/Utils.h"

CustomMenu::CustomMenu(QWidget* parent)
    : QMenu(parent)
{
    prepare();
}

CustomMenu::CustomMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
    prepare();
}

void CustomMenu::prepare()
{
    Utils::setTopWindowLevel(this, false);
    connect(this, &QMenu::aboutToShow, this, &CustomMenu::onAboutToShow);
}

void CustomMenu::onAboutToShow()
{
    // The first showing only clears the flag; hiding calls changeActivateWindow with false even
    // then.
    if (m_firstShowing) {
        m_firstShowing = false;
        return;
    }
    Utils::changeActivateWindow(this, true);
}

void CustomMenu::hideEvent(QHideEvent* event)
{
    Utils::changeActivateWindow(this, false);
    QMenu::hideEvent(event);
}
