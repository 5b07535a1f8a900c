#pragma once
// The media panel's list view: one row per imported clip, in ascending
// lower-cased path order (paths equal but for case in import order). It fills
// and empties itself from the bridge's signals, whichever page of the panel
// shows, and keeps its own selection in the list view.
//
// The rows are a model of their own under a list view: the view lays out and
// paints the items (their hover and selected backgrounds) and keeps the
// selection; the row widgets are laid over the items in sight. An arrival is a
// binary search for its place and one row inserted into the model, whatever
// the order the clips arrive in; a removal takes the rows out in runs of
// neighbours, and the rows out of sight are deleted a slice of time's worth per
// pass of the loop after. The duplicate test is a hash lookup.
//
// A row's widgets are built when it first comes into sight (or is asked for by
// row()). A row that leaves the sight is put away: hidden, kept built for when
// it comes back, until kKeptRows others have been put away since; then it gives
// its widgets back and leaves the window. So a list of thousands of clips
// holds the widgets of a few dozen rows, and a row scrolled out and back in is
// neither built nor styled again. A row not built yet is sized like the first
// row built with a picture of the same height; the row's own size replaces
// that once it is built.

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include "avlist/av_view.h"

class QListView;
class QModelIndex;
class QPaintEvent;

namespace clavory {

class AVListItem;
class AVListRows;
class DragDropMixin;

class AVList : public AVView {
    Q_OBJECT

public:
    // Rows out of sight that keep their widgets, hidden in the list.
    static constexpr qsizetype kKeptRows = 48;

    explicit AVList(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~AVList() override;

    // The paths that have a row, in the order they were added.
    QStringList files;
    QListView* list_widget = nullptr;
    DragDropMixin* drag_drop = nullptr;

    QList<AVItemMixin*> items() const override;
    QList<AVItemMixin*> selected_items() const override;
    QList<AVItemMixin*> find_items_with_filepaths(const QStringList& filepaths) const override;
    qsizetype item_count() const override;
    AVItemMixin* item_at(qsizetype index) const override;
    AVItemMixin* item_showing(const QString& filepath) const override;
    // The model index of the row that shows `filepath`; invalid when none does.
    QModelIndex find_list_item_with_filepath(const QString& filepath) const;
    // The row at `index`, built and in the list (until the list puts it away
    // again, when it is out of sight).
    AVListItem* row(int index);
    // Whether the row at `index` is in the list, built, over its item (not put away).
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
    // Lays the rows in sight over their items, building them as they come, and
    // puts away the rows that left the sight.
    void update_rows_in_sight();
    // The row at `index` in the list, built, over `rect` (its item's place).
    void place_row(int index, const QRect& rect);
    // Hides a row out of sight; beyond kKeptRows the row put away longest gives
    // its widgets back and leaves the window.
    void put_away(AVListItem* row);
    // The size hint of a row not built yet.
    QSize row_size_hint(AVListItem* row);
    void setup_style_sheet();
    QListView* list();
    void on_item_double_clicked(const QModelIndex& index);
    template <typename Test>
    void select_where(Test test);

    AVListRows* _model = nullptr;
    QHash<QString, AVListItem*> _shown;  // by path
    QList<AVListItem*> _placed;  // the rows in the list, over their items
    QList<AVListItem*> _kept;    // put away, hidden in the list, the longest put away first
    QHash<int, QSize> _row_hints;  // by the height of the row's picture
    bool _updating_rows = false;
};

}  // namespace clavory
