/*
 * Holds two window pointers without owning them and by default shows the top-level window around
 * the About contents, ignoring null.
 */
#include "RyCommonMainWindowInt.h"

#include <QWidget>

RyCommonMainWindowInt::RyCommonMainWindowInt(RyMainWindowBase* mainWindow, QWindow* nativeWindow)
    : m_mainWindow(mainWindow)
    , m_nativeWindow(nativeWindow)
{
}

RyCommonMainWindowInt::~RyCommonMainWindowInt() = default;

void RyCommonMainWindowInt::controlAboutDlg(QWidget* aboutContents)
{
    if (aboutContents)
        aboutContents->window()->show();
}
