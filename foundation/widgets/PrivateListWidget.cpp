/*
 * Sets up a single-selection list drawn by its own delegate, and loads the picture that delegate
 * paints and hit-tests.
 */
#include "PrivateListWidget.h"

#include "CustomCombox.h"
#include "PrivateListWidgetDelegate.h"

PrivateListWidget::PrivateListWidget(CustomCombox* combo)
    : QListWidget(combo)
    , m_delegate(new PrivateListWidgetDelegate(this, combo))
{
    // The view does not own its delegate; this one is freed as the list's child.
    setItemDelegate(m_delegate);
    setViewMode(QListView::ListMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

PrivateListWidget::~PrivateListWidget() = default;

void PrivateListWidget::setDeletedPicture(const QString& path)
{
    m_deletedPicture = path;
    m_removePicture = QPixmap(path);
}
