#pragma once
// The media panel's list view: one row per imported clip, in ascending
// lower-cased path order (paths equal but for case in import order). It fills
// and empties itself from the bridge's signals, whichever page of the panel
// shows, and keeps its own selection in the list widget.
//
// The row order is kept beside the list widget, so the insertion point is a
// binary search and the duplicate test a hash lookup: an import of N clips
// costs O(N log N) comparisons on the GUI thread.

#include <QList>
#include <QSet>
#include <QStringList>

#include "avlist/av_view.h"

class QListWidget;
class QListWidgetItem;
class QPaintEvent;

namespace clavory {

class AVListItem;
class DragDropMixin;

class AVList : public AVView {
    Q_OBJECT

public:
    explicit AVList(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The paths that have a row, in the order they were added.
    QStringList files;
    QListWidget* list_widget = nullptr;
    DragDropMixin* drag_drop = nullptr;

    QList<AVItemMixin*> items() const override;
    QList<AVItemMixin*> selected_items() const override;
    QList<AVItemMixin*> find_items_with_filepaths(const QStringList& filepaths) const override;
    qsizetype item_count() const override { return _rows.size(); }
    AVItemMixin* item_at(qsizetype index) const override;
    bool shows_path(const QString& filepath) const override { return _shown.contains(filepath); }
    QListWidgetItem* find_list_item_with_filepath(const QString& filepath) const;
    AVListItem* row(int index) const { return _rows.at(index); }

    void import_file_with_media_infos(const QList<MediaFileInfoPtr>& media_infos);
    void on_file_removed(const QStringList& files);

    // Selection commands: exactly the rows that pass end selected.
    void select_all();
    void select_all_audios();
    void select_all_videos();
    void select_all_audio_tc_files();
    // After an import: the only row is selected when nothing is.
    void set_default_selected_item();

    // Conflict badges from the bridge's last sync result.
    void update_conflict_status();
    void on_prefer_audio_tc_changed(const QStringList& filepaths);
    void update_audio_tc(const QStringList& filepaths);
    static void update_timecode_status(const QList<AVItemMixin*>& items);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setup();
    void setup_style_sheet();
    QListWidget* list();
    void on_item_double_clicked(QListWidgetItem* item);
    template <typename Test>
    void select_where(Test test);

    QList<AVListItem*> _rows;  // in display order, as the list widget holds them
    QSet<QString> _shown;
};

}  // namespace clavory
