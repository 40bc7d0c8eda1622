#include "RyWidgetBase.h"

#include "RyProductInfo.h"
#include "RyWindowDecoration.h"

#include <QLayout>
#include <QMenuBar>

RyWidgetBase::RyWidgetBase(QWidget* parent, Qt::WindowFlags flags, bool staysOnTop)
    // Given flags pass unchanged, so the base also serves child widgets; only staying on top makes
    // it a window of its own.
    : QWidget(
        parent, staysOnTop ? RyWindowDecoration::withWindowType(flags | Qt::WindowStaysOnTopHint, Qt::Window) : flags)
{
}

void RyWidgetBase::setWindowFlags(Qt::WindowFlags flags)
{
    QWidget::setWindowFlags(RyWindowDecoration::withWindowType(flags, Qt::Window));
}

void RyWidgetBase::postCreateDerivedWidget(bool withTitleBar, bool withMinimizeButton, QMenuBar* menuBar)
{
    const Qt::WindowFlags flags = RyWindowDecoration::decorated(windowFlags(), withTitleBar, withMinimizeButton);
    if (flags != windowFlags())
        QWidget::setWindowFlags(flags);
    if (menuBar && layout())
        layout()->setMenuBar(menuBar);
    if (windowTitle().isEmpty())
        setWindowTitle(RyProductInfo::productName());
    ensurePolished();
}
