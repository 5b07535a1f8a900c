#include "track/tracks/buttons_list_widget.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QVBoxLayout>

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
    _layout->addWidget(item);
    update_size();
}

void ButtonsListWidget::add_items(const QList<QWidget*>& items)
{
    for (QWidget* item : items) _layout->addWidget(item);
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
    for (int i = _layout->count() - 1; i >= 0; --i) {
        QLayoutItem* item = _layout->takeAt(i);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void ButtonsListWidget::update_size()
{
    const int n = _layout->count();
    int min_height = 0;
    // The viewport of a scroll area host, so the column stays level with the rows area.
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(_parent.data()))
        min_height = area->viewport()->height();
    else if (_parent)
        min_height = _parent->contentsRect().height();
    const QMargins margins = _layout->contentsMargins();
    const int height = 30 * n + 5 * (n - 1) + margins.top() + margins.bottom();
    resize(width(), std::max(height, min_height));
}

}  // namespace clavory
