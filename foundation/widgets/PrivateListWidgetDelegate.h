#pragma once

#include <QStyledItemDelegate>

class CustomCombox;
class PrivateListWidget;

// Paints a CustomCombox popup row (remove picture, then the elided text, both lined up with the
// closed box) and turns a left press on the remove picture into a delayed removal of the row.
class PrivateListWidgetDelegate : public QStyledItemDelegate {
public:
    PrivateListWidgetDelegate(PrivateListWidget* list, CustomCombox* combo);

    void setButtonListWidget(PrivateListWidget* list, CustomCombox* combo);

    // The remove picture's rectangle in a row; with right given, also the right edge of the
    // combo box's icon column.
    QRect deletePixRect(const QStyleOptionViewItem& option, int* right = nullptr) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    PrivateListWidget* m_list = nullptr;
    CustomCombox* m_combo = nullptr;
};
