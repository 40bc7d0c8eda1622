/*
 * Paints each popup row in layers from the colours, margin and pictures set beforehand. The hover
 * state picks one of two sets of colours and check pictures, while the combo box's current index
 * decides whether a check is drawn. Row size comes from the configured width and height, not from
 * the text.
 */
#include "RyComboboxViewItemDelegate.h"

#include <QComboBox>
#include <QPainter>
#include <QStyle>

RyComboboxViewItemDelegate::RyComboboxViewItemDelegate(QWidget* parent)
    : QItemDelegate(parent)
    , m_combo(qobject_cast<QComboBox*>(parent))
{
}

void RyComboboxViewItemDelegate::setCheckImage(const QString& paths)
{
    const QStringList parts = paths.split(QLatin1Char('*'));
    // A path that itself contains a star gives three parts and is ignored as well.
    if (parts.size() != 2)
        return;
    m_checkImage = QPixmap(parts.at(0));
    m_checkImageHover = QPixmap(parts.at(1));
}

void RyComboboxViewItemDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || !index.model())
        return;
    // Paired with restore() at the end, so the pen set for this row does not carry over to the
    // next.
    painter->save();
    const QRect& row = option.rect;
    const QString text = m_combo ? m_combo->itemText(index.row()) : index.data(Qt::DisplayRole).toString();
    QRect textRect = row;
    textRect.setLeft(m_textLeftMargin);

    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool current = m_combo && m_combo->currentIndex() == index.row();
    const QPixmap& check = hovered ? m_checkImageHover : m_checkImage;
    // With the row's left at 0 and a margin of 30, the centre's x is (0 + 30 - 1) / 2 = 14.
    QRect checkRect(QPoint(0, 0), check.size());
    // The check mark sits in the middle of the left margin.
    checkRect.moveCenter(QPoint((2 * row.left() + m_textLeftMargin - 1) / 2, (row.top() + row.bottom()) / 2));

    // A colour the skin left unset (invalid) keeps the painter's own: no fill, its pen.
    const QColor& background = hovered ? m_backColorHover : m_backColorNormal;
    // The fill comes first, as it would cover the check and text.
    if (background.isValid())
        painter->fillRect(row, background);
    if (current && !check.isNull())
        painter->drawPixmap(checkRect, check);
    const QColor& textColor = hovered ? m_textColorHover : m_textColorNormal;
    if (textColor.isValid())
        painter->setPen(textColor);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

QSize RyComboboxViewItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option)
    return index.isValid() ? QSize(m_itemWidth, m_itemHeight) : QSize(0, 0);
}
