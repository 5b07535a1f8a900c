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
//
// The tiles wrap as a flow layout would place them, but only the tiles in
// sight are in the window: the grid reckons every tile's place from a list of
// tile sizes, once per pass of the event loop that changed them, and lays the
// tiles of the lines in sight on the scroll area's content, putting away out
// of any window those that left it. An arrival is a binary search for its
// place and an insertion into the lists, whatever the order the clips arrive
// in; a hidden grid places no tile at all until it shows. A tile out of the
// window takes the selected look (or drops it) when it comes into sight, and a
// removed one is deleted a slice of time's worth per pass of the loop after.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include "avlist/av_grid_item.h"
#include "avlist/av_view.h"

class QMouseEvent;
class QScrollArea;

namespace clavory {

class AVGridItem;
class DragDropMixin;
class GridFlow;

class AVGrid : public AVView {
    Q_OBJECT

public:
    explicit AVGrid(QWidget* parent = nullptr);
    ~AVGrid() override;

    QScrollArea* scroll_area = nullptr;
    QWidget* scroll_content = nullptr;
    GridFlow* grid = nullptr;
    DragDropMixin* drag_drop = nullptr;

    QList<AVItemMixin*> items() const override;
    QList<AVItemMixin*> selected_items() const override;
    QList<AVItemMixin*> find_items_with_filepaths(const QStringList& filepaths) const override;
    qsizetype item_count() const override { return _items.size(); }
    AVItemMixin* item_at(qsizetype index) const override;
    AVItemMixin* item_showing(const QString& filepath) const override;
    bool exists(const QString& filepath) const { return shows_path(filepath); }
    // The tile's position in the view, -1 when it is not there.
    int item_index(const AVGridItem* item) const;
    // Whether the tile is in the window, on the grid's content.
    bool tile_is_placed(const AVGridItem* item) const;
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
    friend class GridFlow;
    struct Line {
        qsizetype first;  // index of its first tile
        int y;
        int height;
    };

    void setup();
    void setup_style_sheet();
    // The size a tile takes in the flow, by the height of its picture.
    QSize tile_size_hint(AVGridItem* tile);
    // The tiles or their sizes changed: the places are reckoned again at the next pass of the loop.
    void tiles_changed();
    // The height of the wrapped tiles on a content of `width`; with `places`
    // and `lines`, where each tile and each line stands.
    int flow(int width, QList<QPoint>* places, QList<Line>* lines) const;
    // The places of every tile for a content of `width`, reckoned again only
    // when the tiles or the width changed.
    void reckon_places(int width);
    int flow_height(int width);
    QSize flow_minimum_size();
    void flow_into(const QRect& rect);
    // Lays the tiles of the lines in sight on the content and puts away the
    // others, reckoning the places again until they hold.
    void update_tiles_in_sight();
    // One walk of the lines in sight at the places reckoned last.
    void place_lines_in_sight();
    void place_tile(qsizetype index);
    // The selected look, or the look of a tile no longer selected.
    void show_selected_look(AVGridItem* tile, bool selected);
    void put_away(AVGridItem* tile);
    void shift_range(AVGridItem* item);
    void set_selection(QList<AVGridItem*> selection);
    template <typename Test>
    QList<AVGridItem*> tiles_where(Test test) const;

    QList<AVGridItem*> _items;           // display order
    QList<QSize> _sizes;                 // of each tile in the flow, in display order
    QList<AVGridItem*> _selected_items;  // selection order
    QPointer<AVGridItem> _last_clicked_item;
    QHash<QString, AVGridItem*> _shown;  // by path
    QList<AVGridItem*> _placed;  // the tiles on the content, in the window
    QHash<int, QSize> _tile_hints;  // by the height of the tile's picture
    QHash<AVGridItem*, bool> _looks_due;  // out of the window: the look each takes when placed, selected or not

    // The places reckoned for _places_width; stale when _places_dirty.
    QList<QPoint> _places;
    QList<Line> _lines;
    int _places_width = -1;
    int _places_height = 0;
    bool _places_dirty = true;
    QHash<int, int> _heights;  // by width, for the other widths the scroll area asks about
    QRect _content;  // the rectangle the flow was last given
    bool _updating_tiles = false;
};

}  // namespace clavory
