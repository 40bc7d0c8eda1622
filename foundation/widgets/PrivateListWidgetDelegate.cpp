/*
 * Draws popup rows and watches for presses on their remove picture. The texts and the picture come
 * from the list, the indent and icon width from the combo box. Painting and hit-testing both take
 * the picture's place from deletePixRect, so the area that reacts is the area drawn.
 */
#include "PrivateListWidgetDelegate.h"

#include "CustomCombox.h"
#include "PrivateListWidget.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const int kTextGapAfterIcon = 5;
} // namespace

PrivateListWidgetDelegate::PrivateListWidgetDelegate(PrivateListWidget* list, CustomCombox* combo)
    : QStyledItemDelegate(list)
    , m_list(list)
    , m_combo(combo)
{
}

void PrivateListWidgetDelegate::setButtonListWidget(PrivateListWidget* list, CustomCombox* combo)
{
    m_list = list;
    m_combo = combo;
}

// The picture is centred vertically and starts at the indent. With a row at (0, 0) 30 high, indent
// 10 and a 15 by 15 picture, the centre is (17, 15) and the picture covers x 10 to 24. The value
// put in right counts from the row's left edge and is inclusive: indent 10 and icon width 20 give
// 29.
QRect PrivateListWidgetDelegate::deletePixRect(const QStyleOptionViewItem& option, int* right) const
{
    const int indent = m_combo->getLeftIndent();
    const QSize picture = m_list->removePicture().size();
    QRect rect(QPoint(0, 0), picture);
    rect.moveCenter(
        QPoint(option.rect.left() + indent + picture.width() / 2, option.rect.top() + option.rect.height() / 2));
    if (right)
        *right = indent + m_combo->iconSize().width() - 1;
    return rect;
}

void PrivateListWidgetDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class draws the row's background and selection first, so that the picture and text
    // lie on top.
    QStyledItemDelegate::paint(painter, option, index);

    const int indent = m_combo->getLeftIndent();
    QRect textRect = option.rect;
    const QPixmap& picture = m_list->removePicture();
    if (picture.isNull()) {
        textRect.setLeft(option.rect.left() + indent);
    } else {
        painter->drawPixmap(deletePixRect(option), picture);
        // The text clears the combo box's icon column, whatever the picture's own width: indent
        // 10, icon width 20 and the gap of 5 start it at 35.
        textRect.setLeft(option.rect.left() + indent + m_combo->iconSize().width() + kTextGapAfterIcon);
    }

    // value() gives an empty string for a row that has no text, where operator[] would need a
    // valid index.
    const QString text = m_list->texts().value(index.row());
    const QString shown = QFontMetrics(m_list->font()).elidedText(text, Qt::ElideRight, textRect.width());
    painter->save();
    painter->setFont(m_list->font());
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

bool PrivateListWidgetDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonPress && !m_list->removePicture().isNull()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The press position and the row rectangle are both in viewport coordinates, so they
        // compare directly.
        if (press->button() == Qt::LeftButton && deletePixRect(option).contains(press->localPos().toPoint())) {
            m_combo->triggerRemoveItem(index.row());
            // True marks the press as handled, and the base class does not see it.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
