/*
 * Holds the logic the media views share, written against what a view supplies: items(),
 * item_count(), item_at() and its path lookups. Bridge results are turned into items, and each
 * item is told to refresh itself. The two binary searches depend on the view keeping its items in
 * ascending sort_key() order; an item out of place would make them return wrong positions. For
 * bulk changes, records_to_insert() filters what comes in and find_item_runs() groups what goes
 * out.
 */
#include "avlist/av_list_mixin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

#include "avlist/av_item_mixin.h"
#include "avlist/offset_option.h"
#include "common/utils/media_files.h"
#include "common/utils/text_format.h"
#include "common/vantor_wrapper.h"

namespace clavory {

void AVListMixin::on_sync_succeed(const SyncInfo&)
{
    // Fetched once and used for both passes, so groups and sync badges are refreshed on the same
    // items.
    const auto all = items();
    update_group(all);
    update_sync_status(all);
}

void AVListMixin::on_group_changed(const QStringList& filepaths) { update_group(find_items_with_filepaths(filepaths)); }

void AVListMixin::on_offset_changed(const QStringList& filepaths, int offset_ms, int offset_type)
{
    update_offset_label(find_items_with_filepaths(filepaths), offset_ms, offset_type);
}

void AVListMixin::update_group(const QList<AVItemMixin*>& items)
{
    for (auto* item : items) item->update_group();
}

void AVListMixin::update_sync_status(const QList<AVItemMixin*>& items)
{
    for (auto* item : items) item->update_sync_status();
}

void AVListMixin::hide_group()
{
    for (auto* item : items()) item->hide_group();
}

void AVListMixin::hide_sync_status()
{
    for (auto* item : items()) item->hide_sync_status();
}

void AVListMixin::show_sync_status()
{
    for (auto* item : items()) item->show_sync_status();
}

void AVListMixin::update_timecode()
{
    for (auto* item : items()) item->update_timecode();
}

qsizetype AVListMixin::find_item_insert_row(const AVItemMixin* item) const
{
    const std::u32string& key = item->sort_key();
    qsizetype low = 0;
    qsizetype high = item_count();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        // An equal key moves the search to the right, so a new item lands after its equals and
        // import order is kept. With keys a, b, b, c, a new b tries index 2, then 3, and gets row
        // 3.
        if (key < item_at(middle)->sort_key()) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

qsizetype AVListMixin::index_of_item(const AVItemMixin* item) const
{
    if (!item) return -1;
    const std::u32string& key = item->sort_key();
    // The first item whose key is not less than this one's; its case twins follow it.
    qsizetype low = 0;
    qsizetype high = item_count();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        // Here an equal key moves the search to the left, the opposite of find_item_insert_row().
        // With keys a, b, b, c, looking for a b ends at index 1, the first of the two.
        if (item_at(middle)->sort_key() < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // Equal keys do not identify an item, so the pointers are compared along the run of equals. An
    // item that is not in the view gives -1.
    for (qsizetype index = low; index < item_count() && item_at(index)->sort_key() == key; ++index) {
        if (item_at(index) == item) return index;
    }
    return -1;
}

namespace {

// The indices of the shown paths among `filepaths`, each once, in the order `before` gives.
template <typename Order>
std::vector<qsizetype> indices_of(const AVListMixin& view, const QStringList& filepaths, Order before)
{
    std::vector<qsizetype> indices;
    indices.reserve(static_cast<size_t>(filepaths.size()));
    for (const QString& path : filepaths) {
        // A path without an item gives a negative index and is dropped.
        if (const qsizetype index = view.find_item_index(path); index >= 0) indices.push_back(index);
    }
    std::sort(indices.begin(), indices.end(), before);
    // std::unique removes only neighbouring equals, so the sort has to come first. A path listed
    // twice then counts once.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

}  // namespace

QList<AVItemMixin*> AVListMixin::items_showing(const QStringList& filepaths) const
{
    QList<AVItemMixin*> found;
    for (const qsizetype index : indices_of(*this, filepaths, std::less<>())) found.append(item_at(index));
    return found;
}

QList<std::pair<qsizetype, qsizetype>> AVListMixin::find_item_runs(const QStringList& filepaths) const
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (const qsizetype index : indices_of(*this, filepaths, std::greater<>())) {
        // Indices arrive in descending order, so a neighbour extends the last run downwards.
        // Indices 7, 5, 4, 3 give (7, 1), then (5, 1), which grows to (4, 2) and (3, 3). Since the
        // runs go from back to front, a caller can remove them in turn without shifting those
        // still to come.
        if (!runs.isEmpty() && runs.back().first == index + 1) {
            --runs.back().first;
            ++runs.back().second;
        } else {
            runs.append({index, 1});
        }
    }
    return runs;
}

QList<MediaFileInfoPtr> AVListMixin::records_to_insert(const QList<MediaFileInfoPtr>& records) const
{
    QList<MediaFileInfoPtr> kept;
    QSet<QString> seen;
    for (const auto& record : records) {
        if (!record) continue;
        const QString path = QString::fromStdString(record->sourceURL);
        // `seen` catches a path repeated within the batch, which the view cannot know about
        // because nothing has been inserted yet. The first record for a path is kept, and the
        // order of the batch is preserved.
        if (seen.contains(path) || shows_path(path)) continue;
        seen.insert(path);
        kept.append(record);
    }
    return kept;
}

void AVListMixin::update_offset_label(const QList<AVItemMixin*>& items, qint64 offset_ms, int offset_type)
{
    for (auto* item : items) {
        // Formatted per item because clips can differ in frame rate: 1000 ms is "+25 Frames" at 25
        // fps and "+30 Frames" at 30.
        item->show_offset_text(formatted_offset_text(sdk().safe_media_fps(item->media_info()), offset_ms, offset_type));
        item->update_timecode();
    }
}

QString AVListMixin::formatted_offset_text(double fps, qint64 offset_ms, int offset_type)
{
    // A rate of zero, infinity or NaN cannot be used in the sums below, so 25 stands in for it.
    if (fps == 0 || !std::isfinite(fps)) fps = 25;
    const double seconds = static_cast<double>(offset_ms) / 1000.0;
    // No offset gives an empty text for every type, not a zero with a unit.
    if (seconds == 0) return {};
    const QString sign = seconds > 0 ? QStringLiteral("+") : QString();
    switch (offset_type) {
    case OffsetType::Seconds: {
        QString number = QString::number(round_to_decimals(seconds, 2), 'f', 2);
        // A small negative offset can round to zero and lose its minus. It is put back, so -4 ms
        // reads "-0.00 Seconds", while 1500 ms reads "+1.50 Seconds".
        if (seconds < 0 && !number.startsWith(QLatin1Char('-'))) number.prepend(QLatin1Char('-'));
        return sign + number + QStringLiteral(" Seconds");
    }
    case OffsetType::Frames: {
        // Limited while still a double, because converting an out-of-range double to an integer is
        // undefined.
        const double frames = qBound<double>(-MaxInt, round_half_even(seconds * fps), MaxInt);
        const auto whole = static_cast<qint64>(frames);
        return sign + QString::number(whole) + QStringLiteral(" Frames");
    }
    case OffsetType::Timecode: {
        const QString timecode = formatted_timecode(seconds, fps);
        // An empty timecode stays empty, so a lone "+" is not shown.
        return timecode.isEmpty() ? QString() : sign + timecode;
    }
    default:
        return {};
    }
}

void AVListMixin::copy_timecode() const
{
    const auto selected = selected_items();
    // With no selection or several items the clipboard keeps what it had.
    if (selected.size() != 1) return;
    QGuiApplication::clipboard()->setText(selected.front()->audio_tc());
}

}  // namespace clavory
