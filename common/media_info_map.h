#pragma once
// The imported files by source path, in the order they were imported. Looking a
// path up is quick; iterating walks the records in import order.

#include <memory>
#include <utility>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "define/records.h"

namespace clavory {

class MediaInfoMap {
public:
    using Entry = std::pair<QString, MediaFileInfoPtr>;
    using const_iterator = std::vector<Entry>::const_iterator;

    qsizetype size() const { return static_cast<qsizetype>(_entries.size()); }
    bool empty() const { return _entries.empty(); }
    bool contains(const QString& path) const { return _index.contains(path); }
    // The record under the path; null when there is none.
    MediaFileInfoPtr value(const QString& path) const;

    // A new path goes last; a path already held keeps its place and takes the record.
    void insert(const QString& path, MediaFileInfoPtr record);
    // False when the path was not held.
    bool remove(const QString& path);
    // Removes the paths held among `paths` in one pass over the records; the
    // rest keep their order. The number removed.
    qsizetype remove(const QStringList& paths);
    void clear();

    QStringList keys() const;
    QList<MediaFileInfoPtr> values() const;

    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

private:
    void reindex();

    std::vector<Entry> _entries;
    QHash<QString, qsizetype> _index;
};

}  // namespace clavory
