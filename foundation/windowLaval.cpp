/*
 * Restacks the program's windows on activation and passes full-screen changes on from an
 * observer's callback to a Qt signal.
 */
#include "windowLaval.h"

#include "FullScreenObserver.h"
#include "Log.h"

#include <QApplication>
#include <QWidget>

void windowLaval::onActiveAPP()
{
    QWidget* active = QApplication::activeWindow();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        // The active window is left for last, so that it ends up above the others; hidden windows,
        // popups and tool tips keep their place.
        if (window == active || !window->isVisible() || type == Qt::Popup || type == Qt::ToolTip)
            continue;
        window->raise();
    }
    if (active)
        active->raise();
}

void windowLaval::startObservingSpaceChanges()
{
    // The observer is made on the first call, and later calls use it again.
    if (!m_observer) {
        m_observer = new FullScreenObserver(this);
        m_observer->setCallback(this);
    }
    m_observer->startObservingFullScreenChanges();
}

void windowLaval::onFullScreenChanged(bool isFullScreen)
{
    emit fullScreenChanged(isFullScreen);
    Log("windowLaval", 1, "onFullScreenChanged");
}
