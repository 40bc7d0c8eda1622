#pragma once

#include <QColor>
#include <QItemDelegate>
#include <QPixmap>

class QComboBox;

// Paints a combo box's popup rows with the program's colours and a check picture on the current
// row. Created with the combo box as parent and installed with QComboBox::setItemDelegate.
class RyComboboxViewItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    // parent is the combo box served; another widget gives rows without a current-row check.
    explicit RyComboboxViewItemDelegate(QWidget* parent);

    void setItemHeight(int height) { m_itemHeight = height; }
    void setItemWidth(int width) { m_itemWidth = width; }
    void setTextLeftMargin(int margin) { m_textLeftMargin = margin; }
    // Kept for the skin; the check picture is painted at its own size.
    void setCheckImageHeight(int height) { m_checkImageHeight = height; }
    void setCheckImageWidth(int width) { m_checkImageWidth = width; }
    // "normal*hovered": two picture paths; any other text loads nothing and keeps the pictures.
    void setCheckImage(const QString& paths);
    void setTextColorH(const QColor& color) { m_textColorHover = color; }
    void setTextColorN(const QColor& color) { m_textColorNormal = color; }
    void setBacColorH(const QColor& color) { m_backColorHover = color; }
    void setBacColorN(const QColor& color) { m_backColorNormal = color; }
    // The four colours at once, as the skin gives them to a dialog.
    void setColors(const QColor& textHover, const QColor& textNormal, const QColor& backHover, const QColor& backNormal)
    {
        setTextColorH(textHover);
        setTextColorN(textNormal);
        setBacColorH(backHover);
        setBacColorN(backNormal);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QComboBox* m_combo;
    int m_itemHeight = 20;
    int m_itemWidth = 200;
    int m_textLeftMargin = 30;
    int m_checkImageHeight = 16;
    int m_checkImageWidth = 16;
    QColor m_textColorHover { "#ffffff" };
    QColor m_textColorNormal { "#454545" };
    QColor m_backColorHover { "#008aff" };
    QColor m_backColorNormal { "#ffffff" };
    QPixmap m_checkImage;
    QPixmap m_checkImageHover;
};
