#pragma once
// The rows of a CustomComboBox's list: a standard item, and on the chosen row
// the 20 x 20 check mark ":/images/general_list_select_n.png" at the right
// (a check of our own when the picture is missing).

#include <QPointer>
#include <QStyledItemDelegate>

namespace clavory {

class CustomComboBox;

class ComboStyledItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int CheckSize = 20;
    static constexpr int CheckMargin = 12;

    // `parent` is the combo box whose chosen row gets the mark.
    explicit ComboStyledItemDelegate(CustomComboBox* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the mark goes in a row's rectangle.
    static QRect check_rect(const QRect& row);

private:
    QPointer<CustomComboBox> _combo;
};

}  // namespace clavory
