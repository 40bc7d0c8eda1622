/*
 * Sets level and modality on the About widget's parent before showing it, as modality does not
 * take effect on a visible window.
 */
#include "MainWindowBaseControl.h"

#include "foundation/Utils.h"

#include <QWidget>

MainWindowBaseControl::MainWindowBaseControl()
    : RyCommonMainWindowInt(nullptr, nullptr)
{
}

void MainWindowBaseControl::controlAboutDlg(QWidget* w)
{
    QWidget* window = w ? w->parentWidget() : nullptr;
    if (!window)
        return;
    Utils::setTopWindowLevel(window, false);
    window->setWindowModality(Qt::WindowModal);
    window->show();
}
