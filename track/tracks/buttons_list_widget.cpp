/*
 * Stacks the row controls in a top-aligned vertical layout and works out the column's height from
 * their number. Adding controls resizes the column once per call, so a batch costs one resize.
 * Clearing empties the layout at once, while the widgets are deleted later and the height stays as
 * it was until the next update_size().
 */
#include "track/tracks/buttons_list_widget.h"

#include <algorithm>

#include <QVBoxLayout>

#include "track/tracks/column_sizing.h"

namespace clavory {

ButtonsListWidget::ButtonsListWidget(QWidget* parent) : QWidget(parent), _parent(parent)
{
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(10, 10, 10, 10);
    _layout->setAlignment(Qt::AlignTop);
    _layout->setSpacing(5);
    setStyleSheet(QStringLiteral("clavory--ButtonsListWidget { background: transparent; }"));
}

void ButtonsListWidget::add_item(QWidget* item)
{
    // Polished before it joins the styled column, so the style sheet's rules are
    // worked out once for it, not once on joining and again when shown.
    item->ensurePolished();
    _layout->addWidget(item);
    update_size();
}

void ButtonsListWidget::add_items(const QList<QWidget*>& items)
{
    for (QWidget* item : items) {
        item->ensurePolished();
        _layout->addWidget(item);
    }
    update_size();
}

int ButtonsListWidget::count() const { return _layout->count(); }

QWidget* ButtonsListWidget::item_at(int index) const
{
    QLayoutItem* item = _layout->itemAt(index);
    return item ? item->widget() : nullptr;
}

void ButtonsListWidget::clear()
{
    clear_layout_later(_layout);
}

void ButtonsListWidget::clear_in_slices() { clear_layout_in_slices(_layout); }

void ButtonsListWidget::update_size()
{
    const int n = _layout->count();
    const int min_height = host_room(_parent).height();
    const QMargins margins = _layout->contentsMargins();
    // Each control counts as 30 px with 5 px between neighbours: three need 90 + 10 + 20 = 120 px.
    // With none the gap term is -5.
    const int height = 30 * n + 5 * (n - 1) + margins.top() + margins.bottom();
    resize(width(), std::max(height, min_height));
}

}  // namespace clavory
