/*
 * Serves fixed id and text rows to Qt views and sorts them by id. The proxy fetches whole items
 * through the user role of data, so it compares ids while the view shows texts.
 */
#include "common/models/list_model.h"

namespace clavory {

ListModel::ListModel(QList<ListItem> items) : QAbstractListModel(nullptr), _items(std::move(items)) {}

int ListModel::rowCount(const QModelIndex&) const { return static_cast<int>(_items.size()); }

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1 and so gets an empty QVariant.
    const int row = index.row();
    if (row < 0 || row >= _items.size()) return {};
    if (role == Qt::DisplayRole) return _items[row].second;
    if (role == Qt::UserRole) return QVariant::fromValue(_items[row]);
    return {};
}

QModelIndexList ListModel::persistentIndexList() const
{
    QModelIndexList indexes;
    indexes.reserve(_items.size());
    // The pointers lead into the storage of _items and hold only while that list is unchanged.
    for (int row = 0; row < _items.size(); ++row) indexes.append(createIndex(row, 1, &_items[row]));
    return indexes;
}

bool ListSortProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (!left.isValid() || !right.isValid() || !sourceModel()) return false;
    const QVariant left_item = sourceModel()->data(left, Qt::UserRole);
    const QVariant right_item = sourceModel()->data(right, Qt::UserRole);
    if (!left_item.canConvert<ListItem>() || !right_item.canConvert<ListItem>()) return false;
    const QVariant left_id = left_item.value<ListItem>().first;
    const QVariant right_id = right_item.value<ListItem>().first;
    // Ids without an order give false both ways, so sorting treats them as equal.
    return QVariant::compare(left_id, right_id) == QPartialOrdering::Less;
}

}  // namespace clavory
