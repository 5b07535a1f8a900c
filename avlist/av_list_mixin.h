#pragma once
// What the list view and the grid view share to keep their clips ordered and
// current: where a new clip goes (ascending lower-cased path, equal paths in
// import order), which records of an import report to insert, the badge
// refreshes after a sync or a group change, the offset labels, and copying the
// selected clip's audio timecode.
//
// A view derives from it and answers items(), selected_items() and
// find_items_with_filepaths(); overriding item_count(), item_at() and
// shows_path() with constant-time answers keeps an import of N clips at
// O(N log N) on the GUI thread.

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
    // Whether an item shows the path (exact, case-sensitive).
    virtual bool shows_path(const QString& filepath) const { return !find_items_with_filepaths({filepath}).isEmpty(); }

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
