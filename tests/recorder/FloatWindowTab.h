#pragma once

#include "foundation/widgets/DlgPaintToScreen.h"

#include <QApplication>

// The floating panel's tab: the one top-level picture popup while the panel is shown.
inline DlgPaintToScreen* findTab()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* tab = qobject_cast<DlgPaintToScreen*>(widget))
            return tab;
    }
    return nullptr;
}

inline bool tabShows()
{
    const DlgPaintToScreen* tab = findTab();
    return tab && tab->isVisible();
}
