/*
 * Wraps one MASShortcutView in a widget that a form can lay out without margins, and forwards each
 * setting to it. The field becomes a child of the wrapper, so Qt deletes both together.
 */
#include "NsViewWidget.h"

#include "MASShortcutView.h"

#include <QVBoxLayout>

NsViewWidget::NsViewWidget(QWidget* parent)
    : QWidget(parent)
    , m_shortcutView(new MASShortcutView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shortcutView);
}

void NsViewWidget::setMASFontColor(_MASFontColo color)
{
    // Any value other than MASFontColo_Light counts as dark.
    m_shortcutView->setUseFontColor(color == MASFontColo_Light);
}

void NsViewWidget::setMASMASLanuage(const QStringList& captions)
{
    m_shortcutView->setMASLanuage(captions);
}

void NsViewWidget::setDefaulKeyCode(int keyCode, bool force)
{
    m_shortcutView->useKeyCodeSetDefaulShortcut(keyCode, force);
}

void NsViewWidget::setCellDisenabled()
{
    m_shortcutView->setCellDisenabled();
}
