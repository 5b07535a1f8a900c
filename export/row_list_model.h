#pragma once
// A read-only list model over a fixed list of rows: the display role answers a
// row's label, the user role the whole row; other roles answer nothing. The
// rows never change after construction. row_indexes() lists one index per row,
// in row order (column 1), not Qt's persistent indexes.

#include <QAbstractListModel>
#include <QList>
#include <QModelIndexList>
#include <QVariant>

namespace clavory {

template <typename Row>
class RowListModel : public QAbstractListModel {
public:
    explicit RowListModel(QList<Row> rows = {}, QObject* parent = nullptr)
        : QAbstractListModel(parent), _rows(std::move(rows))
    {
    }

    const QList<Row>& rows() const { return _rows; }

    int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(_rows.size()); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        const int row = index.row();
        if (row < 0 || row >= _rows.size()) return {};
        if (role == Qt::DisplayRole) return _rows[row].label;
        if (role == Qt::UserRole) return QVariant::fromValue(_rows[row]);
        return {};
    }

    // One index per row in row order, each in column 1.
    QModelIndexList persistentIndexList() const
    {
        QModelIndexList indexes;
        for (int row = 0; row < _rows.size(); ++row) indexes.append(createIndex(row, 1));
        return indexes;
    }

private:
    QList<Row> _rows;
};

}  // namespace clavory
