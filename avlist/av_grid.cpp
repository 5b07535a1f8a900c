#include "avlist/av_grid.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

#include "avlist/av_grid_item.h"
#include "avlist/drag_drop_mixin.h"
#include "common/utils/media_files.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "components/flow_layout.h"
#include "uncaught_errors.h"

namespace clavory {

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

    grid = new FlowLayout(scroll_content);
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

QList<AVItemMixin*> AVGrid::find_items_with_filepaths(const QStringList& filepaths) const
{
    QList<AVItemMixin*> found;
    if (filepaths.isEmpty()) return found;
    const QSet<QString> wanted(filepaths.begin(), filepaths.end());
    for (auto* tile : _items) {
        if (wanted.contains(tile->filepath())) found.append(tile);
    }
    return found;
}

int AVGrid::item_index(const AVGridItem* item) const
{
    if (!item) return -1;
    return static_cast<int>(_items.indexOf(const_cast<AVGridItem*>(item)));
}

void AVGrid::import_file_with_media_infos(const QList<MediaFileInfoPtr>& media_infos)
{
    for (const auto& record : records_to_insert(media_infos)) {
        const QString path = QString::fromStdString(record->sourceURL);
        auto* tile = new AVGridItem(path, record, this);
        tile->installEventFilter(this);
        // Shown with the rest of the tiles that arrive in this pass of the loop.
        tile->hide();
        const qsizetype row = find_item_insert_row(tile);
        _items.insert(row, tile);
        _shown.insert(path);
        grid->insert_widget(static_cast<int>(row), tile);
        _unshown.append(tile);
    }
    post_show_new_tiles();
}

void AVGrid::post_show_new_tiles()
{
    if (_unshown.isEmpty() || _show_posted) return;
    _show_posted = true;
    QMetaObject::invokeMethod(this, &AVGrid::show_new_tiles, Qt::QueuedConnection);
}

void AVGrid::show_new_tiles()
{
    _show_posted = false;
    // A hidden grid keeps its new tiles hidden: shown with it, they would all
    // be styled at once. They show in slices once the grid shows.
    if (!isVisible()) return;
    // Showing a tile places every tile of the flow again: with the layout off
    // while they show, a whole slice of arrivals is placed once. A slice ends
    // after kShowSliceMs, so a large import never holds the loop up; the rest
    // shows at the next pass.
    QElapsedTimer clock;
    clock.start();
    grid->setEnabled(false);
    qsizetype shown = 0;
    while (shown < _unshown.size() && clock.elapsed() < kShowSliceMs) {
        if (AVGridItem* tile = _unshown.at(shown)) tile->show();
        ++shown;
    }
    _unshown.remove(0, shown);
    grid->setEnabled(true);
    grid->invalidate();
    if (scroll_content->isVisible()) grid->activate();
    post_show_new_tiles();
}

void AVGrid::on_file_removed(const QStringList& files)
{
    for (auto* item : find_items_with_filepaths(files)) {
        auto* tile = static_cast<AVGridItem*>(item);
        _items.removeOne(tile);
        _selected_items.removeOne(tile);
        _unshown.removeAll(tile);  // a tile removed before it showed never shows
        _shown.remove(tile->filepath());
        if (_last_clicked_item == tile) _last_clicked_item = nullptr;
        tile->hide_info();
        grid->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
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
    for (auto* tile : _selected_items) {
        tile->image->setStyleSheet(QStringLiteral("QLabel#image { background: #FFBF00; }"));
        tile->filename_label->setStyleSheet(QStringLiteral("color: #FFFFFF"));
    }
}

void AVGrid::remove_selection_style()
{
    for (auto* tile : _selected_items) {
        tile->image->setStyleSheet(QStringLiteral("QLabel#image { background: none; }"));
        tile->filename_label->setStyleSheet(QStringLiteral("color: #CCCCCC"));
    }
}

void AVGrid::show_item_info_at_global_pos()
{
    if (!window()->isActiveWindow()) {
        hide_items_info();
        return;
    }
    const QPoint pointer = QCursor::pos();
    for (auto* tile : _items) {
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
    for (auto* tile : _items) tile->hide_info();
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
    if (event->type() == QEvent::Show) post_show_new_tiles();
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
