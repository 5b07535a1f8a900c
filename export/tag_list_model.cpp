/*
 * Serves a fixed list of tags to Qt views by row and role, and turns a user-role value back into
 * the tag pointer it carries.
 */
#include "export/tag_list_model.h"

namespace clavory {

TagListModel::TagListModel(QList<Tag> items) : _items(std::move(items)) {}

int TagListModel::rowCount(const QModelIndex&) const { return static_cast<int>(_items.size()); }

QVariant TagListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= _items.size()) return {};
    if (role == Qt::DisplayRole) return _items[row].name();
    // Points into _items itself, which no method here changes after construction, so the address
    // stays the same for as long as the model lives.
    if (role == Qt::UserRole) return QVariant::fromValue(&_items[row]);
    return {};
}

QModelIndexList TagListModel::persistentIndexList() const
{
    QModelIndexList indexes;
    for (int row = 0; row < _items.size(); ++row) indexes.append(createIndex(row, 1));
    return indexes;
}

const Tag* TagListModel::tag_of(const QVariant& value)
{
    return value.canConvert<const Tag*>() ? value.value<const Tag*>() : nullptr;
}

}  // namespace clavory
