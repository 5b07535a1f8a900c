/*
 * Draws the normal row first, then the mark over it if the row is the list's current one.
 */
#include "settings/language_item_style_delegate.h"

#include <QListWidget>
#include <QPainter>
#include <QPixmap>

namespace clavory {

LanguageItemStyleDelegate::LanguageItemStyleDelegate(QListWidget* parent) : QStyledItemDelegate(parent) {}

void LanguageItemStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const auto* list = qobject_cast<const QListWidget*>(parent());
    if (!list || index.row() != list->currentRow()) return;
    static const QPixmap mark(QStringLiteral(":/images/general_list_select_n.png"));
    // A 20 by 20 square, centred vertically: in a row 56 high it starts (56 - 20) / 2 = 18 below
    // the top.
    const QRectF target(option.rect.right() - 20, option.rect.top() + (option.rect.height() - 20) / 2.0, 20, 20);
    painter->drawPixmap(target, mark, QRectF(mark.rect()));
}

}  // namespace clavory
