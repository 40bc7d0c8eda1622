/*
 * Fills a list with row widgets and keeps exactly one notion of the marked row, m_pCurItem, in
 * step with the list's own current item. Both loaders go through addCheckBoxItem(), which creates
 * the item, attaches the widget and connects its signals. A click moves the mark and is then
 * reported with the old and new library positions. Removal and renaming start from the current
 * item and find its widget with rowOf(), so the two must agree.
 */
#include "WMCustomListWidget.h"

#include "RyResourceMgr.h"
#include "WaterMarkDataManage.h"
#include "WhaterMarkMenuListItem.h"

void WMCustomListWidget::onLoadData(int index)
{
    clear();
    // The cleared rows are deleted only later; none of them stays the marked one meanwhile.
    m_pCurItem = nullptr;
    addCheckBoxItem(-1, tr("No Watermark"), index == -1, WhaterMarkMenuListItem::NoWatermarkRow);
    const QList<WaterMarkData>& library = WaterMarkDataManage::instance()->m_lstWaterMarkData;
    for (int i = 0; i < library.size(); ++i) {
        const WaterMarkData& record = library.at(i);
        addCheckBoxItem(i, record.m_strWaterMarkName, i == index,
            record.m_bPic ? WhaterMarkMenuListItem::PictureRow : WhaterMarkMenuListItem::TextRow);
    }
}

void WMCustomListWidget::onEditUILoadData(bool pictures)
{
    const WaterMarkDataManage* manager = WaterMarkDataManage::instance();
    const QList<WaterMarkData>& library = manager->m_lstWaterMarkData;
    auto listed = [&](int i) { return library.at(i).m_bPic == pictures; };

    // The chosen watermark is marked only if this list shows it. For a library of text, picture,
    // text with index 1 chosen, the text list marks row 0 and holds the data 0 and 2. If nothing
    // is of the wanted kind, marked stays -1 and no row is added.
    int marked = manager->m_nCurIndex;
    if (marked < 0 || marked >= library.size() || !listed(marked)) {
        marked = -1;
        for (int i = 0; i < library.size() && marked < 0; ++i) {
            if (listed(i))
                marked = i;
        }
    }
    for (int i = 0; i < library.size(); ++i) {
        if (listed(i))
            addCheckBoxItem(i, library.at(i).m_strWaterMarkName, i == marked, WhaterMarkMenuListItem::EditableRow);
    }
}

void WMCustomListWidget::addCheckBoxItem(const QVariant& data, const QString& text, bool checked, int type)
{
    ensurePolished(); // the skin's row size
    auto* row = new WhaterMarkMenuListItem(viewport());
    row->setCusData(data);
    const double zoom = RyResourceMgr::getZoomDPI();
    // A row of 230x30 at a zoom of 1.5 becomes 345x45; fractions are cut off. The item gets the
    // same size as its hint below, so the list reserves just the room the widget takes.
    row->setFixedSize(
        static_cast<int>(m_listViewItemSize.width() * zoom), static_cast<int>(m_listViewItemSize.height() * zoom));
    row->setParam(text, checked, type);

    auto* item = new QListWidgetItem(this);
    item->setSizeHint(row->size());
    setItemWidget(item, row);
    if (checked) {
        if (m_pCurItem)
            m_pCurItem->setListItemCheck(false);
        m_pCurItem = row;
        setCurrentItem(item);
        row->setListItemCheck(true);
    }
    // Connected last, so nothing the row might emit while it is being set up counts as a user's
    // choice.
    connect(
        row, &WhaterMarkMenuListItem::sigListItemClicked, this, &WMCustomListWidget::onPopViewCheckboxListItemClicked);
    connect(row, &WhaterMarkMenuListItem::sgWaterMarkNameChenged, this, &WMCustomListWidget::sgWaterMarkNameChenged);
}

void WMCustomListWidget::onPopViewCheckboxListItemClicked(WhaterMarkMenuListItem* pItem)
{
    if (!pItem)
        return;
    // Read before the mark moves; afterwards it would give the new row's data.
    const int oldIndex = getCurDataIndex();
    if (m_pCurItem)
        m_pCurItem->setListItemCheck(false);
    pItem->setListItemCheck(true);
    m_pCurItem = pItem;
    // Removing, renaming and the rename editor act on the list's current item: keep it the marked one.
    setCurrentItem(itemOf(pItem));
    // Emitted last, so a receiver that calls getCurDataIndex() already gets the new choice.
    emit sigPopViewListItemClicked(pItem->cusData().toInt(), pItem->text(), oldIndex);
}

int WMCustomListWidget::getCurDataIndex() const
{
    // The "No Watermark" row also carries -1, so this result means either that row or no mark.
    return m_pCurItem ? m_pCurItem->cusData().toInt() : -1;
}

void WMCustomListWidget::onRemoveItem(int)
{
    // The row widget is deleted later than its item, so the mark is dropped by hand. The follow-up
    // choice therefore reports an old index of -1 and does not touch the removed row.
    m_pCurItem = nullptr;
    QListWidgetItem* item = currentItem();
    if (!item)
        return;
    removeItemWidget(item);
    delete item;
    // Deleting the item makes the list pick a new current one. After the last row is gone there is
    // none, and nothing is reported.
    if (WhaterMarkMenuListItem* next = rowOf(currentItem()))
        onPopViewCheckboxListItemClicked(next);
}

void WMCustomListWidget::setCurItemText(const QString& text)
{
    if (WhaterMarkMenuListItem* row = rowOf(currentItem()))
        row->onSetText(text);
}

void WMCustomListWidget::setCurItemNameEditing()
{
    if (WhaterMarkMenuListItem* row = rowOf(currentItem()))
        row->onBtnEditClicked();
}

void WMCustomListWidget::retranslateItem()
{
    // Only the drop-down's list starts with "No Watermark"; the management dialog's lists never do.
    WhaterMarkMenuListItem* first = rowOf(item(0));
    if (first && first->type() == WhaterMarkMenuListItem::NoWatermarkRow)
        first->onSetText(tr("No Watermark"));
}

QSize WMCustomListWidget::viewportSizeHint() const
{
    // The widest row gives the width and the sum of the rows the height: three rows of 230x30 give
    // 230x90, an empty list 0x0.
    QSize rows(0, 0);
    for (int i = 0; i < count(); ++i) {
        const QSize row = item(i)->sizeHint();
        rows = QSize(qMax(rows.width(), row.width()), rows.height() + row.height());
    }
    return rows;
}

WhaterMarkMenuListItem* WMCustomListWidget::rowOf(QListWidgetItem* item) const
{
    return item ? qobject_cast<WhaterMarkMenuListItem*>(itemWidget(item)) : nullptr;
}

// Searches row by row, since a widget does not know its item; null when the widget is no longer in
// the list.
QListWidgetItem* WMCustomListWidget::itemOf(const WhaterMarkMenuListItem* row) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemWidget(item(i)) == row)
            return item(i);
    }
    return nullptr;
}
