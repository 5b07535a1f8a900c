#pragma once
// The media panel's grid view: one tile per imported clip, in ascending
// lower-cased path order, in rows that wrap inside a vertically scrolling area.
// It fills itself from the bridge whichever page of the panel shows, and keeps
// a selection of its own, changed by fixed click rules:
//
//   right button, Ctrl/Meta or Shift held   nothing changes
//   right button, no keys                   with at most one tile selected: [t], anchor t;
//                                           else nothing changes
//   other button, Shift (Ctrl/Meta or not)  nothing selected: [t], anchor t; else the
//                                           range anchor..t in view order, then the rest
//                                           of the selection; the anchor stays
//   other button, Ctrl or Meta              t selected: t leaves, and when it was the
//                                           anchor the front-most remaining tile becomes
//                                           it; else t is appended and becomes the anchor
//   other button, no keys                   [t], anchor t
//
// A Shift click without an anchor in the view (after Select All, or once the
// anchor's tile is gone) takes the clicked tile as the anchor. While the
// pointer is over a tile of the active window the tile shows its hover window.

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include "avlist/av_grid_item.h"
#include "avlist/av_view.h"

class QMouseEvent;
class QScrollArea;

namespace clavory {

class AVGridItem;
class DragDropMixin;
class FlowLayout;

class AVGrid : public AVView {
    Q_OBJECT

public:
    explicit AVGrid(QWidget* parent = nullptr);

    QScrollArea* scroll_area = nullptr;
    QWidget* scroll_content = nullptr;
    FlowLayout* grid = nullptr;
    DragDropMixin* drag_drop = nullptr;

    QList<AVItemMixin*> items() const override;
    QList<AVItemMixin*> selected_items() const override;
    QList<AVItemMixin*> find_items_with_filepaths(const QStringList& filepaths) const override;
    qsizetype item_count() const override { return _items.size(); }
    AVItemMixin* item_at(qsizetype index) const override;
    bool shows_path(const QString& filepath) const override { return _shown.contains(filepath); }
    bool exists(const QString& filepath) const { return shows_path(filepath); }
    // The tile's position in the view, -1 when it is not there.
    int item_index(const AVGridItem* item) const;
    const QList<AVGridItem*>& tiles() const { return _items; }
    const QList<AVGridItem*>& selected_tiles() const { return _selected_items; }
    AVGridItem* anchor() const { return _last_clicked_item; }

    void import_file_with_media_infos(const QList<MediaFileInfoPtr>& media_infos);
    void on_file_removed(const QStringList& files);

    void on_item_clicked(AVGridItem* item, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void select_all();
    void select_all_audios();
    void select_all_videos();
    void select_all_audio_tc_files();
    AVGridItem* frontmost_selected_item() const;
    AVGridItem* rearmost_selected_item() const;
    void set_selection_style();
    void remove_selection_style();

    void show_item_info_at_global_pos();
    void hide_items_info();
    void show_context_menu_and_hide_info(const QPoint& position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static constexpr int kShowSliceMs = 20;

    void setup();
    void setup_style_sheet();
    void post_show_new_tiles();
    void show_new_tiles();
    void shift_range(AVGridItem* item);
    void set_selection(QList<AVGridItem*> selection);
    template <typename Test>
    QList<AVGridItem*> tiles_where(Test test) const;

    QList<AVGridItem*> _items;           // display order
    QList<AVGridItem*> _selected_items;  // selection order
    QPointer<AVGridItem> _last_clicked_item;
    QSet<QString> _shown;
    QList<QPointer<AVGridItem>> _unshown;  // added, shown at a later pass of the event loop while the grid shows
    bool _show_posted = false;
};

}  // namespace clavory
