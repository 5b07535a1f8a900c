/*
 * Draws a marker for the row's tag, found through the user role, then lets the base delegate draw
 * the item over it; a row without a tag gets no marker.
 */
#include "export/item_style_delegate.h"

#include <QPainter>

#include "export/tag_list_model.h"

namespace clavory {

void ItemStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Tag* tag = TagListModel::tag_of(index.data(Qt::UserRole));
    painter->setPen(Qt::transparent);
    painter->setRenderHints(QPainter::Antialiasing);
    const int x = option.rect.left() + 20;
    // Centres a 12 px box in the row: at a height of 40 it starts (40 - 12) / 2 = 14 px down.
    const int y = option.rect.top() + (option.rect.height() - 12) / 2;
    if (tag && tag->id() == 0) {
        painter->setBrush(Qt::transparent);
        painter->setPen(QPen(QColor(216, 216, 216, 255), 1.5));
        painter->drawEllipse(QRect(x, y, 10, 10));
        painter->setPen(QPen(QColor(216, 216, 216, 255), 1));
        painter->drawLine(x + 7, y + 2, x + 2, y + 8);
    } else if (tag) {
        painter->setBrush(tag->color());
        painter->drawEllipse(QRect(x, y, 12, 12));
    }
    QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace clavory
