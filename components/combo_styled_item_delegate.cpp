/*
 * Draws a list row the standard way and then adds the check mark on the row the combo box has
 * chosen. The mark follows the combo's own index, not the list's selection, so it stays put while
 * the user moves through an open list.
 */
#include "components/combo_styled_item_delegate.h"

#include <QPainter>
#include <QPainterPath>

#include "components/custom_combo_box.h"
#include "components/resource_picture.h"

namespace clavory {

namespace {

void paint_check(QPainter& painter, const QRect& square)
{
    paint_resource_picture(painter, QStringLiteral(":/images/general_list_select_n.png"), square,
                           [](QPainter& p, const QRectF& area) {
                               // In a 20 x 20 area this leaves 14 x 12 for the stroke, with room
                               // for the pen's width and round caps.
                               const QRectF r = area.adjusted(3, 4, -3, -4);
                               QPainterPath check;
                               check.moveTo(r.left(), r.center().y());
                               check.lineTo(r.left() + r.width() * 0.38, r.bottom());
                               check.lineTo(r.right(), r.top());
                               QPen pen(QColor(47, 123, 245), 2.0);
                               pen.setCapStyle(Qt::RoundCap);
                               pen.setJoinStyle(Qt::RoundJoin);
                               p.setPen(pen);
                               p.setBrush(Qt::NoBrush);
                               p.drawPath(check);
                           });
}

}  // namespace

ComboStyledItemDelegate::ComboStyledItemDelegate(CustomComboBox* parent) : QStyledItemDelegate(parent), _combo(parent)
{
}

QRect ComboStyledItemDelegate::check_rect(const QRect& row)
{
    // QRect::right() is the last pixel inside, hence the + 1. A 200 x 36 row at the origin puts
    // the mark at x 168, y 8, with 12 px free on its right.
    return QRect(row.right() - CheckMargin - CheckSize + 1, row.top() + (row.height() - CheckSize) / 2, CheckSize,
                 CheckSize);
}

void ComboStyledItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // Painted after the base call, or the row's background would cover the mark.
    if (_combo && index.row() == _combo->current_index()) paint_check(*painter, check_rect(option.rect));
}

}  // namespace clavory
