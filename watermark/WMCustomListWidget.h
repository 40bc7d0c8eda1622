#pragma once

#include <QListWidget>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

class WhaterMarkMenuListItem;

// A list of watermark rows with one marked row: in the drop-down "No Watermark" and the whole
// library, in the management dialog the library's picture or text watermarks, renamable in place.
// A row's data is its watermark's place in the library (-1 for "No Watermark").
class WMCustomListWidget : public QListWidget {
    Q_OBJECT
    // Published for the skin; the list's own size comes from its form and the skin.
    Q_PROPERTY(QSize listViewSize MEMBER m_listViewSize)
    // One row at 96 dpi; rows grow with the screen's zoom.
    Q_PROPERTY(QSize listViewItemSize MEMBER m_listViewItemSize)
public:
    using QListWidget::QListWidget;

    // The drop-down's rows: "No Watermark" and every watermark, the one at index marked (none when
    // index matches no row).
    void onLoadData(int index);
    // Appends the management dialog's rows of picture (true) or text watermarks; the chosen
    // watermark is marked when it is of that kind, otherwise the first row.
    void onEditUILoadData(bool pictures);
    void addCheckBoxItem(const QVariant& data, const QString& text, bool checked, int type);
    // The marked row's data; -1 when no row is marked.
    int getCurDataIndex() const;
    // Removes the list's current row; the row that becomes current is reported as chosen.
    void onRemoveItem(int);
    void setCurItemText(const QString& text);
    void setCurItemNameEditing();
    void retranslateItem();

public slots:
    void onPopViewCheckboxListItemClicked(WhaterMarkMenuListItem* pItem);

signals:
    // Emitted for every choice, also of the row already marked; oldIndex is -1 when no row was.
    void sigPopViewListItemClicked(int index, const QString& qsName, int oldIndex);
    void sgWaterMarkNameChenged(const QString& name);

protected:
    // The rows' own size, which a list that adjusts to its contents (the drop-down's) takes.
    QSize viewportSizeHint() const override;

private:
    WhaterMarkMenuListItem* rowOf(QListWidgetItem* item) const;
    QListWidgetItem* itemOf(const WhaterMarkMenuListItem* row) const;

    QSize m_listViewSize { 230, 220 };
    QSize m_listViewItemSize { 230, 30 };
    // The marked row.
    QPointer<WhaterMarkMenuListItem> m_pCurItem;
};
