#pragma once
// Paints a language row and, on the list's current row, the amber check mark at its right end.

#include <QStyledItemDelegate>

class QListWidget;

namespace clavory {

class LanguageItemStyleDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit LanguageItemStyleDelegate(QListWidget* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace clavory
