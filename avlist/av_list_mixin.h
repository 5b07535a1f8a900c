#pragma once
// What the list view and the grid view share to keep their clips ordered and
// current: where a new clip goes (ascending lower-cased path, equal paths in
// import order), which records of an import report to insert, the badge
// refreshes after a sync or a group change, the offset labels, and copying the
// selected clip's audio timecode.
//
// A view derives from it and answers items(), selected_items() and
// find_items_with_filepaths(); overriding item_count(), item_at() and
// item_showing() with constant-time answers makes the insertion point, the
// place of a shown path and the items of a removal binary searches: an import
// or a removal of N clips costs O(N log N) comparisons on the GUI thread.

#include <utility>

#include <QList>
#include <QString>
#include <QStringList>

#include "define/records.h"

namespace clavory {

class AVItemMixin;

class AVListMixin {
public:
    virtual ~AVListMixin() = default;

    // All items in display order.
    virtual QList<AVItemMixin*> items() const = 0;
    virtual QList<AVItemMixin*> selected_items() const = 0;
    // The items, in display order, whose path equals one of `filepaths` exactly.
    virtual QList<AVItemMixin*> find_items_with_filepaths(const QStringList& filepaths) const = 0;

    virtual qsizetype item_count() const { return items().size(); }
    virtual AVItemMixin* item_at(qsizetype index) const { return items().at(index); }
    // The item that shows the path (exact, case-sensitive); null when none does.
    virtual AVItemMixin* item_showing(const QString& filepath) const
    {
        return find_items_with_filepaths({filepath}).value(0);
    }
    bool shows_path(const QString& filepath) const { return item_showing(filepath) != nullptr; }

    // Bridge signals, connected by the view.
    void on_sync_succeed(const SyncInfo& sync_info);
    void on_group_changed(const QStringList& filepaths);
    void on_offset_changed(const QStringList& filepaths, int offset_ms, int offset_type);

    static void update_group(const QList<AVItemMixin*>& items);
    static void update_sync_status(const QList<AVItemMixin*>& items);
    void hide_group();
    void hide_sync_status();
    void show_sync_status();
    void update_timecode();

    // The index at which `item` (not yet shown) goes: after every item whose
    // lower-cased path is less than or equal to its own, by binary search.
    qsizetype find_item_insert_row(const AVItemMixin* item) const;
    // The index of the item that shows `filepath` (exact), -1 when none does.
    qsizetype find_item_index(const QString& filepath) const { return index_of_item(item_showing(filepath)); }
    // The index of `item` in the view, by binary search; -1 when it is not there.
    qsizetype index_of_item(const AVItemMixin* item) const;
    // Where the items of `filepaths` stand, as runs of neighbours (first index,
    // count), the last run first: removing them in that order leaves the
    // indices of the runs still to remove as they were. Paths no item shows and
    // repeats are left out.
    QList<std::pair<qsizetype, qsizetype>> find_item_runs(const QStringList& filepaths) const;
    // The items of the shown paths among `filepaths`, in display order, each
    // once: what find_items_with_filepaths() answers, by binary searches.
    QList<AVItemMixin*> items_showing(const QStringList& filepaths) const;
    // The records of an import report to insert, in order: null records, paths
    // already shown and repeats within the report are left out.
    QList<MediaFileInfoPtr> records_to_insert(const QList<MediaFileInfoPtr>& records) const;

    // Sets each item's offset label (hidden when the text is empty) at the
    // item's own rate, then refreshes its timecode texts.
    static void update_offset_label(const QList<AVItemMixin*>& items, qint64 offset_ms, int offset_type);
    // "+1.04 Seconds", "+26 Frames", "+00:00:01:01"; "" for an offset of 0 or
    // an unknown unit. A rate of 0 or one that is not finite counts as 25.
    static QString formatted_offset_text(double fps, qint64 offset_ms, int offset_type);

    // With exactly one clip selected, its audio timecode goes to the clipboard.
    void copy_timecode() const;
};

}  // namespace clavory
