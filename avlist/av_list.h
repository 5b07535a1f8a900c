#pragma once
// The media panel's list view: one row per imported clip, in ascending
// lower-cased path order (paths equal but for case in import order). It fills
// and empties itself from the bridge's signals, whichever page of the panel
// shows, and keeps its own selection in the list widget.
//
// The row order is kept beside the list widget, so the insertion point is a
// binary search and the duplicate test a hash lookup: an import of N clips
// costs O(N log N) comparisons on the GUI thread.
//
// A row's widgets are built when it first comes into sight (or is asked for
// by row()), and only then does it become the list item's widget: an import
// of thousands of clips builds the few rows on screen. Until a row is built,
// its list item is sized like the first row built with a picture of the same
// height; the row's own size replaces that once it is built.

#include <QHash>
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
    ~AVList() override;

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
    // The row at `index`, built and in the list.
    AVListItem* row(int index);
    // Whether the row at `index` has been built and put in the list.
    bool row_is_placed(int index) const;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup();
    // Builds the row at `index` and makes it its list item's widget.
    void place_row(int index);
    // Places the rows that reach into the list's viewport, and shows the placed
    // ones there that were put away.
    void place_visible_rows();
    // Moves the placed rows in sight to their items and puts the others away.
    void update_row_geometries();
    // A placed row in sight: at its item's place, and shown.
    static void show_row_at(AVListItem* row, const QRect& rect);
    // The size hint of a row not built yet.
    QSize row_size_hint(AVListItem* row);
    void setup_style_sheet();
    QListWidget* list();
    void on_item_double_clicked(QListWidgetItem* item);
    template <typename Test>
    void select_where(Test test);

    QList<AVListItem*> _rows;  // in display order, as the list widget holds them
    QSet<QString> _shown;
    QHash<int, QSize> _row_hints;  // by the height of the row's picture
};

}  // namespace clavory
