#pragma once
// The colour tags as a read-only list model: the display role answers a tag's
// name, the user role the address of the very Tag the model holds (the same on
// every call), so a caller compares tags by identity.

#include <QAbstractListModel>
#include <QList>


#include "common/models/tag.h"

namespace clavory {

class TagListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TagListModel(QList<Tag> items);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // One index per row in row order, each in column 1.
    QModelIndexList persistentIndexList() const;

    // The tag a user-role value names, or null.
    static const Tag* tag_of(const QVariant& value);

private:
    QList<Tag> _items;
};

}  // namespace clavory

