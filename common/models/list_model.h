#pragma once
// The item model behind the application's drop-down lists: fixed (id, text) rows.

#include <utility>

#include <QAbstractListModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>

namespace clavory {

// One row: the caller's id and the text shown.
using ListItem = std::pair<QVariant, QString>;

class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListModel(QList<ListItem> items);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    // Only the index's row counts: the display role gives the row's text, the user
    // role the whole ListItem, any other role (and a row outside the list) nothing.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // One index per row, in row order, at column 1 with the row's item as its
    // internal pointer; not Qt's persistent indexes.
    QModelIndexList persistentIndexList() const;

    const QList<ListItem>& items() const { return _items; }

private:
    QList<ListItem> _items;
};

// Orders the rows of a ListModel by id; ids that do not compare keep their order.
class ListSortProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace clavory

Q_DECLARE_METATYPE(clavory::ListItem)
