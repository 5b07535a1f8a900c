/*
 * Records stay in insertion order in a list, while a hash from path to list position makes lookups
 * quick. The two must agree after every change, so removals rebuild the positions through
 * reindex().
 */
#include "common/media_info_map.h"

namespace clavory {

MediaFileInfoPtr MediaInfoMap::value(const QString& path) const
{
    const auto it = _index.constFind(path);
    return it == _index.cend() ? nullptr : _entries[static_cast<std::size_t>(*it)].second;
}

void MediaInfoMap::insert(const QString& path, MediaFileInfoPtr record)
{
    const auto it = _index.constFind(path);
    if (it != _index.cend()) {
        // A known path keeps its place in the order; only its record changes.
        _entries[static_cast<std::size_t>(*it)].second = std::move(record);
        return;
    }
    // The size before the append is the new entry's position.
    _index.insert(path, size());
    _entries.emplace_back(path, std::move(record));
}

bool MediaInfoMap::remove(const QString& path)
{
    const auto it = _index.constFind(path);
    if (it == _index.cend()) return false;
    // Later entries move down by one: with three entries, removing position 1 puts the last at 1,
    // so its stored position is stale until reindex().
    _entries.erase(_entries.begin() + *it);
    reindex();
    return true;
}

qsizetype MediaInfoMap::remove(const QStringList& paths)
{
    qsizetype removed = 0;
    // A path listed twice counts once, as its second removal finds nothing.
    for (const QString& path : paths) removed += _index.remove(path) ? 1 : 0;
    if (removed == 0) return 0;
    std::erase_if(_entries, [this](const Entry& entry) { return !_index.contains(entry.first); });
    reindex();
    return removed;
}

void MediaInfoMap::clear()
{
    _entries.clear();
    _index.clear();
}

QStringList MediaInfoMap::keys() const
{
    QStringList paths;
    paths.reserve(size());
    for (const auto& entry : _entries) paths.append(entry.first);
    return paths;
}

QList<MediaFileInfoPtr> MediaInfoMap::values() const
{
    QList<MediaFileInfoPtr> records;
    records.reserve(size());
    for (const auto& entry : _entries) records.append(entry.second);
    return records;
}

void MediaInfoMap::reindex()
{
    _index.clear();
    for (qsizetype i = 0; i < size(); ++i) _index.insert(_entries[static_cast<std::size_t>(i)].first, i);
}

}  // namespace clavory
