#include "avlist/av_grid.h"

#include <algorithm>
#include <tuple>

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include "avlist/av_grid_item.h"
#include "avlist/drag_drop_mixin.h"
#include "common/utils/gui_call_queue.h"
#include "common/utils/media_files.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "uncaught_errors.h"

namespace clavory {

// The layout of the grid's content. It holds no items: it answers the height
// the wrapped tiles need for a width, as a flow layout of the tiles would, and
// hands the content's rectangle to the grid, which lays out the tiles in sight.
class GridFlow : public QLayout {
public:
    GridFlow(QWidget* content, AVGrid* grid) : QLayout(content), _grid(grid) {}

    void addItem(QLayoutItem* item) override { delete item; }
    int count() const override { return 0; }
    QLayoutItem* itemAt(int) const override { return nullptr; }
    QLayoutItem* takeAt(int) override { return nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return _grid->flow_height(width); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override { return _grid->flow_minimum_size(); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        _grid->flow_into(rect);
    }

private:
    AVGrid* _grid;
};

AVGrid::AVGrid(QWidget* parent) : AVView(parent)
{
    setup();
    setAcceptDrops(true);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    drag_drop = new DragDropMixin(this);

    VantorWrapper& bridge = sdk();
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { run_guarded([&] { show_context_menu_and_hide_info(position); }); });
    connect(drag_drop, &DragDropMixin::dropped, this,
            [this](const QStringList& paths) { run_guarded([&] { show_import_loading_dialog(paths); }); });
    connect(&bridge, &VantorWrapper::sync_succeed, this, [this](const SyncInfo& info) { on_sync_succeed(info); });
    connect(&bridge, &VantorWrapper::imported, this, &AVGrid::import_file_with_media_infos);
    connect(&bridge, &VantorWrapper::file_removed, this, &AVGrid::on_file_removed);
    connect(&bridge, &VantorWrapper::new_group_created, this,
            [this](const QStringList& paths) { on_group_changed(paths); });
    connect(&bridge, &VantorWrapper::group_off, this, [this](const QStringList& paths) { on_group_changed(paths); });
    connect(&bridge, &VantorWrapper::group_id_set, this,
            [this](const QStringList& paths) { on_group_changed(paths); });
}

AVGrid::~AVGrid()
{
    // Tiles out of sight belong to no widget.
    for (AVGridItem* tile : std::as_const(_items))
        if (!tile->parentWidget()) delete tile;
}

void AVGrid::setup()
{
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(20, 15, 8, 15);
    setLayout(layout);

    scroll_area = new QScrollArea;
    scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_area->setMouseTracking(true);
    scroll_area->installEventFilter(this);
    scroll_area->setStyleSheet(QStringLiteral("background: #1B1B1B; border-radius: 4px;"));
    scroll_area->setWidgetResizable(true);
    layout->addWidget(scroll_area);

    scroll_content = new QWidget;
    scroll_content->setMouseTracking(true);
    scroll_area->setWidget(scroll_content);
    connect(scroll_area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { run_guarded([this] { update_tiles_in_sight(); }); });

    grid = new GridFlow(scroll_content, this);
    grid->setSpacing(11);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setup_style_sheet();
}

void AVGrid::setup_style_sheet() { setStyleSheet(read_style_sheet(QStringLiteral("grid.qss"))); }

QList<AVItemMixin*> AVGrid::items() const
{
    QList<AVItemMixin*> all;
    all.reserve(_items.size());
    for (auto* tile : _items) all.append(tile);
    return all;
}

AVItemMixin* AVGrid::item_at(qsizetype index) const { return _items.at(index); }

QList<AVItemMixin*> AVGrid::selected_items() const
{
    QList<AVItemMixin*> selected;
    for (auto* tile : _selected_items) selected.append(tile);
    return selected;
}

AVItemMixin* AVGrid::item_showing(const QString& filepath) const { return _shown.value(filepath); }

QList<AVItemMixin*> AVGrid::find_items_with_filepaths(const QStringList& filepaths) const
{
    return items_showing(filepaths);
}

int AVGrid::item_index(const AVGridItem* item) const
{
    if (!item) return -1;
    return static_cast<int>(index_of_item(item));
}

bool AVGrid::tile_is_placed(const AVGridItem* item) const
{
    return item && item->parentWidget() == scroll_content;
}

void AVGrid::import_file_with_media_infos(const QList<MediaFileInfoPtr>& media_infos)
{
    const QList<MediaFileInfoPtr> records = records_to_insert(media_infos);
    for (const auto& record : records) {
        const QString path = QString::fromStdString(record->sourceURL);
        // Out of the window until it comes into sight.
        auto* tile = new AVGridItem(path, record, this);
        tile->installEventFilter(this);
        const qsizetype row = find_item_insert_row(tile);
        _sizes.insert(row, tile_size_hint(tile));
        _items.insert(row, tile);
        _shown.insert(path, tile);
    }
    if (records.isEmpty()) return;
    // The places are reckoned again at the next pass of the loop, once for
    // every tile that arrives in this one.
    tiles_changed();
}

QSize AVGrid::tile_size_hint(AVGridItem* tile)
{
    const int picture_height = tile->image->height();
    if (const auto found = _tile_hints.constFind(picture_height); found != _tile_hints.constEnd()) return *found;
    // Polished under the content, so that the size counts the grid's sheet.
    tile->setParent(scroll_content);
    tile->ensurePolished();
    const QSize hint = tile->sizeHint();
    _tile_hints.insert(picture_height, hint);
    tile->setParent(nullptr);
    return hint;
}

void AVGrid::tiles_changed()
{
    _places_dirty = true;
    _heights.clear();
    grid->invalidate();
}

int AVGrid::flow(int width, QList<QPoint>* places, QList<Line>* lines) const
{
    // As a flow layout places its items from the top-left corner: left to
    // right in their sizes, a new line below when the next would pass the
    // right edge; the same gap between neighbours and between lines.
    const int gap = grid->spacing();
    const int right = width - 1;
    int x = 0;
    int y = 0;
    int line_height = 0;
    for (qsizetype index = 0; index < _sizes.size(); ++index) {
        const QSize size = _sizes.at(index);
        int next_x = x + size.width() + gap;
        // The first tile of a line stays on it whatever its width.
        if (next_x - gap > right && line_height > 0) {
            if (lines) lines->back().height = line_height;
            x = 0;
            y += line_height + gap;
            next_x = x + size.width() + gap;
            line_height = 0;
            if (lines) lines->append({index, y, 0});
        }
        if (lines && index == 0) lines->append({index, y, 0});
        if (places) (*places)[index] = QPoint(x, y);
        x = next_x;
        line_height = std::max(line_height, size.height());
    }
    if (lines && !lines->isEmpty()) lines->back().height = line_height;
    return y + line_height;
}

void AVGrid::reckon_places(int width)
{
    if (!_places_dirty && width == _places_width) return;
    _places_dirty = false;
    _places_width = width;
    _places.resize(_items.size());
    _lines.clear();
    _places_height = flow(width, &_places, &_lines);
}

int AVGrid::flow_height(int width)
{
    // The scroll area asks for other widths than the one it then gives the
    // content; those answers are kept apart from the places.
    if (!_places_dirty && width == _places_width) return _places_height;
    if (const auto known = _heights.constFind(width); known != _heights.constEnd()) return *known;
    return *_heights.insert(width, flow(width, nullptr, nullptr));
}

QSize AVGrid::flow_minimum_size()
{
    int widest = 0;
    for (const QSize& size : std::as_const(_tile_hints)) widest = std::max(widest, size.width());
    for (AVGridItem* tile : std::as_const(_placed)) widest = std::max(widest, tile->width());
    const int margin = grid->contentsMargins().top();
    return QSize(widest, 0) + QSize(2 * margin, 2 * margin);
}

void AVGrid::flow_into(const QRect& rect)
{
    _content = rect;
    // Showing a tile lays the content out at once: under a walk of the lines
    // the places stay as they are, and the walk reckons them again after.
    if (_updating_tiles) return;
    reckon_places(rect.width());
    update_tiles_in_sight();
}

void AVGrid::update_tiles_in_sight()
{
    // A hidden grid keeps its tiles out of the window: they would all be
    // styled at once when it shows.
    if (!isVisible() || _updating_tiles || _content.isEmpty()) return;
    const QScopedValueRollback updating(_updating_tiles, true);
    // A tile whose own size differs from the hint for its picture moves the
    // tiles after it. The places are reckoned again between walks of the lines
    // in sight, never under one, until a walk leaves them and the sight as they
    // were. A tile finds its own size only as it joins the content, so few walks
    // are needed; past the bound the next pass of the loop goes on from here.
    constexpr int kMostWalks = 8;
    const auto seen = [this] {
        return std::tuple(_content, scroll_content->pos(), scroll_area->viewport()->size());
    };
    for (int walk = 0; walk < kMostWalks; ++walk) {
        const auto before = seen();
        reckon_places(_content.width());
        place_lines_in_sight();
        if (!_places_dirty && seen() == before) return;
    }
    grid->invalidate();
}

void AVGrid::place_lines_in_sight()
{
    // The part of the flow the scroll area shows, in the flow's terms.
    const QRect sight =
        QRect(-scroll_content->pos(), scroll_area->viewport()->size()).translated(-_content.topLeft());
    const auto first_line = std::partition_point(_lines.cbegin(), _lines.cend(), [&](const Line& line) {
        return line.y + line.height < sight.top();
    });
    QList<AVGridItem*> in_sight;
    for (qsizetype line = first_line - _lines.cbegin(); line < _lines.size() && _lines.at(line).y <= sight.bottom();
         ++line) {
        const qsizetype end = line + 1 == _lines.size() ? _items.size() : _lines.at(line + 1).first;
        for (qsizetype index = _lines.at(line).first; index < end; ++index) {
            place_tile(index);
            in_sight.append(_items.at(index));
        }
    }
    const QSet<AVGridItem*> staying(in_sight.begin(), in_sight.end());
    for (AVGridItem* tile : std::as_const(_placed))
        if (!staying.contains(tile)) put_away(tile);
    _placed = std::move(in_sight);
}

void AVGrid::place_tile(qsizetype index)
{
    AVGridItem* tile = _items.at(index);
    if (tile->parentWidget() != scroll_content) {
        // Joins the content here and takes the grid's sheet.
        tile->setParent(scroll_content);
        tile->ensurePolished();
        const QSize size = tile->sizeHint();
        if (size != _sizes.at(index)) {
            // Its own size moves the tiles after it, once this walk is through.
            _sizes[index] = size;
            tiles_changed();
        }
    }
    if (const auto due = _looks_due.constFind(tile); due != _looks_due.constEnd()) show_selected_look(tile, *due);
    const QRect place(_places.at(index) + _content.topLeft(), _sizes.at(index));
    if (tile->geometry() != place) tile->setGeometry(place);
    if (tile->isHidden()) tile->show();
}

void AVGrid::put_away(AVGridItem* tile)
{
    tile->hide_info();
    tile->hide();
    tile->setParent(nullptr);
}

void AVGrid::on_file_removed(const QStringList& files)
{
    QSet<AVGridItem*> gone;
    for (const auto& [first, count] : find_item_runs(files)) {
        for (qsizetype index = first; index < first + count; ++index) {
            AVGridItem* tile = _items.at(index);
            gone.insert(tile);
            _shown.remove(tile->filepath());
            if (_last_clicked_item == tile) _last_clicked_item = nullptr;
            tile->hide_info();
            if (tile_is_placed(tile)) {
                tile->hide();
                tile->deleteLater();
            } else {
                delete_in_slices(tile);
            }
        }
        _items.remove(first, count);
        _sizes.remove(first, count);
    }
    if (gone.isEmpty()) return;
    _selected_items.removeIf([&](AVGridItem* tile) { return gone.contains(tile); });
    _placed.removeIf([&](AVGridItem* tile) { return gone.contains(tile); });
    for (AVGridItem* tile : std::as_const(gone)) _looks_due.remove(tile);
    tiles_changed();
}

void AVGrid::set_selection(QList<AVGridItem*> selection)
{
    remove_selection_style();
    _selected_items = std::move(selection);
    set_selection_style();
}

void AVGrid::on_item_clicked(AVGridItem* item, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!item || item_index(item) < 0) return;
    const bool toggle = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = modifiers & Qt::ShiftModifier;

    if (button == Qt::RightButton) {
        if (toggle || shift || _selected_items.size() > 1) return;
        set_selection({item});
        _last_clicked_item = item;
        return;
    }

    remove_selection_style();
    if (shift) {
        if (_selected_items.isEmpty()) {
            _selected_items = {item};
            _last_clicked_item = item;
        } else {
            shift_range(item);
        }
    } else if (toggle) {
        if (_selected_items.removeOne(item)) {
            if (_last_clicked_item == item) _last_clicked_item = frontmost_selected_item();
        } else {
            _selected_items.append(item);
            _last_clicked_item = item;
        }
    } else {
        _selected_items = {item};
        _last_clicked_item = item;
    }
    set_selection_style();
}

void AVGrid::shift_range(AVGridItem* item)
{
    int anchor = item_index(_last_clicked_item);
    const int clicked = item_index(item);
    if (anchor < 0) {
        // No anchor in the view: the clicked tile is the anchor from now on.
        _last_clicked_item = item;
        anchor = clicked;
    }
    const int first = std::min(anchor, clicked);
    const int last = std::max(anchor, clicked);
    const QList<AVGridItem*> old = _selected_items;
    QList<AVGridItem*> range = _items.mid(first, last - first + 1);
    QSet<AVGridItem*> held(range.begin(), range.end());
    for (auto* tile : old) {
        if (!held.contains(tile)) {
            held.insert(tile);
            range.append(tile);
        }
    }
    _selected_items = std::move(range);
}

template <typename Test>
QList<AVGridItem*> AVGrid::tiles_where(Test test) const
{
    QList<AVGridItem*> passing;
    for (auto* tile : _items) {
        if (test(tile)) passing.append(tile);
    }
    return passing;
}

void AVGrid::select_all()
{
    _selected_items = _items;
    set_selection_style();
}

void AVGrid::select_all_audios()
{
    set_selection(tiles_where([](AVGridItem* tile) { return is_audio_file(tile->filepath()); }));
}

void AVGrid::select_all_videos()
{
    set_selection(tiles_where([](AVGridItem* tile) { return is_video_file(tile->filepath()); }));
}

void AVGrid::select_all_audio_tc_files()
{
    set_selection(tiles_where([](AVGridItem* tile) { return tile->has_audio_tc(); }));
}

AVGridItem* AVGrid::frontmost_selected_item() const
{
    AVGridItem* best = nullptr;
    int best_index = static_cast<int>(_items.size());
    for (auto* tile : _selected_items) {
        const int index = item_index(tile);
        if (index >= 0 && index < best_index) {
            best_index = index;
            best = tile;
        }
    }
    return best;
}

AVGridItem* AVGrid::rearmost_selected_item() const
{
    AVGridItem* best = nullptr;
    int best_index = -1;
    for (auto* tile : _selected_items) {
        const int index = item_index(tile);
        if (index > best_index) {
            best_index = index;
            best = tile;
        }
    }
    return best;
}

void AVGrid::set_selection_style()
{
    for (auto* tile : std::as_const(_selected_items)) show_selected_look(tile, true);
}

void AVGrid::show_selected_look(AVGridItem* tile, bool selected)
{
    // A tile out of the window takes its look when it comes into sight: a sheet
    // set on each of thousands of tiles would be parsed and applied for each.
    if (!tile_is_placed(tile)) {
        _looks_due.insert(tile, selected);
        return;
    }
    _looks_due.remove(tile);
    if (selected) {
        tile->image->setStyleSheet(QStringLiteral("QLabel#image { background: #FFBF00; }"));
        tile->filename_label->setStyleSheet(QStringLiteral("color: #FFFFFF"));
    } else {
        tile->image->setStyleSheet(QStringLiteral("QLabel#image { background: none; }"));
        tile->filename_label->setStyleSheet(QStringLiteral("color: #CCCCCC"));
    }
}

void AVGrid::remove_selection_style()
{
    for (auto* tile : std::as_const(_selected_items)) show_selected_look(tile, false);
}

void AVGrid::show_item_info_at_global_pos()
{
    if (!window()->isActiveWindow()) {
        hide_items_info();
        return;
    }
    const QPoint pointer = QCursor::pos();
    // Only a tile in sight can be under the pointer, and only one can show its window.
    for (auto* tile : std::as_const(_placed)) {
        const QRect area(tile->mapToGlobal(QPoint(0, 0)), tile->size());
        if (tile->isVisible() && area.contains(pointer)) {
            tile->show_info();
        } else {
            tile->hide_info();
        }
    }
}

void AVGrid::hide_items_info()
{
    for (auto* tile : std::as_const(_placed)) tile->hide_info();
}

void AVGrid::show_context_menu_and_hide_info(const QPoint& position)
{
    hide_items_info();
    show_context_menu(position);
}

bool AVGrid::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (auto* tile = qobject_cast<AVGridItem*>(watched)) {
            const auto* press = static_cast<QMouseEvent*>(event);
            on_item_clicked(tile, press->button(), press->modifiers());
        }
        break;
    case QEvent::MouseMove:
        show_item_info_at_global_pos();
        break;
    case QEvent::Wheel:
        hide_items_info();
        break;
    default:
        break;
    }
    return AVView::eventFilter(watched, event);
}

bool AVGrid::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) show_item_info_at_global_pos();
    return AVView::event(event);
}

void AVGrid::mouseMoveEvent(QMouseEvent* event)
{
    show_item_info_at_global_pos();
    AVView::mouseMoveEvent(event);
}

void AVGrid::leaveEvent(QEvent* event)
{
    hide_items_info();
    AVView::leaveEvent(event);
}

}  // namespace clavory
