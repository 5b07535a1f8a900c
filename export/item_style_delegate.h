#pragma once
// Paints a tag row: a 12 px dot in the tag's colour 20 px from the row's left
// edge (a grey crossed circle for the no-colour tag, id 0), then the standard
// item with the tag's name.

#include <QStyledItemDelegate>

namespace clavory {

class ItemStyleDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace clavory
