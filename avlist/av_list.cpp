#include "avlist/av_list.h"

#include <functional>

#include <QEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include "avlist/av_list_item.h"
#include "avlist/clip_thumbnail.h"
#include "avlist/drag_drop_mixin.h"
#include "common/utils/media_files.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "uncaught_errors.h"

namespace clavory {

namespace {

// The list widget whose item widgets (the placed rows) its owner moves. Qt's
// view shows every item widget whose item has a place, at every layout step;
// the list lays itself out a hundred rows at a time, so at each new clip every
// row ever placed was hidden and shown again, and each show asks the X server
// where the pointer is. Only the rows in sight need to be shown.
class RowListWidget : public QListWidget {
public:
    RowListWidget(QWidget* parent, std::function<void()> update_rows)
        : QListWidget(parent), _update_rows(std::move(update_rows))
    {
    }

protected:
    void updateEditorGeometries() override { _update_rows(); }

private:
    std::function<void()> _update_rows;
};

}  // namespace

AVList::AVList(QWidget* parent, Qt::WindowFlags flags) : AVView(parent, flags)
{
    setup();
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    drag_drop = new DragDropMixin(this);

    VantorWrapper& bridge = sdk();
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { run_guarded([&] { show_context_menu(position); }); });
    connect(drag_drop, &DragDropMixin::dropped, this,
            [this](const QStringList& paths) { run_guarded([&] { show_import_loading_dialog(paths); }); });
    connect(&bridge, &VantorWrapper::imported, this, &AVList::import_file_with_media_infos);
    connect(&bridge, &VantorWrapper::import_finished, this, [this] { set_default_selected_item(); });
    connect(&bridge, &VantorWrapper::sync_succeed, this, [this](const SyncInfo& info) { on_sync_succeed(info); });
    connect(&bridge, &VantorWrapper::file_removed, this, &AVList::on_file_removed);
    connect(&bridge, &VantorWrapper::prefer_audio_tc_changed, this,
            [this](const QStringList& paths) { on_prefer_audio_tc_changed(paths); });
    connect(&bridge, &VantorWrapper::read_audio_tc_succeed, this, &AVList::update_audio_tc);
    connect(&bridge, &VantorWrapper::new_group_created, this,
            [this](const QStringList& paths) { on_group_changed(paths); });
    connect(&bridge, &VantorWrapper::group_off, this, [this](const QStringList& paths) { on_group_changed(paths); });
    connect(&bridge, &VantorWrapper::group_id_set, this,
            [this](const QStringList& paths) { on_group_changed(paths); });
    connect(&bridge, &VantorWrapper::offset_changed, this,
            [this](const QStringList& paths, int offset_ms, int offset_type) {
                on_offset_changed(paths, offset_ms, offset_type);
            });
    connect(&bridge, &VantorWrapper::sync_failed, this, [this] { update_conflict_status(); });
    connect(&bridge, &VantorWrapper::sync_succeed, this, [this] { update_conflict_status(); });
}

AVList::~AVList()
{
    // Rows never placed belong to no widget.
    for (AVListItem* row : std::as_const(_rows))
        if (!row->parentWidget()) delete row;
}

void AVList::setup()
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 5, 0, 5);
    layout->addWidget(list());
    setLayout(layout);
    setup_style_sheet();
}

void AVList::setup_style_sheet() { setStyleSheet(read_style_sheet(QStringLiteral("list.qss"))); }

QListWidget* AVList::list()
{
    list_widget = new RowListWidget(this, [this] { run_guarded([&] { update_row_geometries(); }); });
    list_widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_widget->setFocusPolicy(Qt::NoFocus);
    list_widget->setSpacing(5);
    // Laid out a hundred rows per pass of the event loop, so a long list never holds the window up.
    list_widget->setLayoutMode(QListView::Batched);
    list_widget->setBatchSize(100);
    list_widget->setStyleSheet(QStringLiteral("background-color: transparent"));
    connect(list_widget, &QListWidget::itemDoubleClicked, this, &AVList::on_item_double_clicked);
    // Rows come into sight only where the list paints.
    list_widget->viewport()->installEventFilter(this);
    return list_widget;
}

QList<AVItemMixin*> AVList::items() const
{
    QList<AVItemMixin*> all;
    all.reserve(_rows.size());
    for (auto* row : _rows) all.append(row);
    return all;
}

AVItemMixin* AVList::item_at(qsizetype index) const { return _rows.at(index); }

QList<AVItemMixin*> AVList::selected_items() const
{
    // In the order of the list widget's selectedItems().
    QList<AVItemMixin*> selected;
    for (const QModelIndex& index : list_widget->selectionModel()->selectedIndexes()) {
        if (index.row() >= 0 && index.row() < _rows.size()) selected.append(_rows.at(index.row()));
    }
    return selected;
}

QList<AVItemMixin*> AVList::find_items_with_filepaths(const QStringList& filepaths) const
{
    QList<AVItemMixin*> found;
    if (filepaths.isEmpty()) return found;
    const QSet<QString> wanted(filepaths.begin(), filepaths.end());
    for (auto* row : _rows) {
        if (wanted.contains(row->filepath())) found.append(row);
    }
    return found;
}

QListWidgetItem* AVList::find_list_item_with_filepath(const QString& filepath) const
{
    for (int index = 0; index < _rows.size(); ++index) {
        if (_rows.at(index)->filepath() == filepath) return list_widget->item(index);
    }
    return nullptr;
}

void AVList::import_file_with_media_infos(const QList<MediaFileInfoPtr>& media_infos)
{
    for (const auto& record : records_to_insert(media_infos)) {
        const QString path = QString::fromStdString(record->sourceURL);
        files.append(path);
        _shown.insert(path);
        auto* item = new QListWidgetItem;
        // Outside the window until it is placed: a row that joins the window
        // only where it shows costs the window nothing before, and building it
        // walks none of the window's widgets.
        auto* row = new AVListItem(path, record, AVListItem::Deferred{});
        item->setSizeHint(row_size_hint(row));
        const qsizetype at = find_item_insert_row(row);
        _rows.insert(at, row);
        list_widget->insertItem(static_cast<int>(at), item);
    }
}

QSize AVList::row_size_hint(AVListItem* row)
{
    const int picture_height =
        clip_thumbnail_size(*row->media_info(), AVListItem::kPictureWidth, AVListItem::kPictureRatio).height();
    if (const auto found = _row_hints.constFind(picture_height); found != _row_hints.constEnd()) return *found;
    // The rows take their looks from the view's sheet: polished under the list,
    // so that the size hint counts the styled fonts and margins.
    row->ensure_built();
    if (!row->parentWidget()) row->setParent(list_widget->viewport());
    row->ensurePolished();
    const QSize hint = row->sizeHint();
    _row_hints.insert(picture_height, hint);
    return hint;
}

AVListItem* AVList::row(int index)
{
    place_row(index);
    return _rows.at(index);
}

bool AVList::row_is_placed(int index) const
{
    return list_widget->itemWidget(list_widget->item(index)) == _rows.at(index);
}

void AVList::place_row(int index)
{
    if (row_is_placed(index)) return;
    AVListItem* row = _rows.at(index);
    QListWidgetItem* item = list_widget->item(index);
    row->ensure_built();
    // Joins the view here and takes its sheet; its styled size follows.
    list_widget->setItemWidget(item, row);
    row->ensurePolished();
    const QSize hint = row->sizeHint();
    if (item->sizeHint() != hint) item->setSizeHint(hint);
}

void AVList::place_visible_rows()
{
    const int count = list_widget->count();
    if (count == 0) return;
    const QRect area = list_widget->viewport()->rect();
    auto rect_of = [this](int index) { return list_widget->visualRect(list_widget->model()->index(index, 0)); };
    // The first row not wholly above the area. The list lays its rows out in
    // batches from the top, so rows not laid out yet (no rectangle) come last.
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const QRect rect = rect_of(middle);
        if (rect.isValid() && rect.bottom() < area.top()) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    bool placed = false;
    for (int index = low; index < count; ++index) {
        const QRect rect = rect_of(index);
        if (!rect.isValid() || rect.top() > area.bottom()) break;
        if (row_is_placed(index)) {
            show_row_at(_rows.at(index), rect);
            continue;
        }
        place_row(index);
        placed = true;
    }
    // Placing a row leaves the list's layout pending; asking for a rectangle
    // runs it, so the rows just placed paint in their places in this paint.
    if (placed) rect_of(low);
}

void AVList::show_row_at(AVListItem* row, const QRect& rect)
{
    if (row->geometry() != rect) row->setGeometry(rect);
    if (row->isHidden()) row->show();
}

void AVList::update_row_geometries()
{
    const QRect area = list_widget->viewport()->rect();
    for (int index = 0; index < _rows.size(); ++index) {
        if (!row_is_placed(index)) continue;
        AVListItem* row = _rows.at(index);
        const QRect rect = list_widget->visualRect(list_widget->model()->index(index, 0));
        if (rect.isValid() && rect.intersects(area)) {
            show_row_at(row, rect);
        } else if (!row->isHidden()) {
            row->hide();
        }
    }
}

bool AVList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_widget->viewport() && event->type() == QEvent::Paint) place_visible_rows();
    return AVView::eventFilter(watched, event);
}

void AVList::on_file_removed(const QStringList& removed)
{
    for (const QString& path : removed) {
        files.removeOne(path);
        if (!_shown.remove(path)) continue;
        for (int index = 0; index < _rows.size(); ++index) {
            if (_rows.at(index)->filepath() != path) continue;
            // A placed row goes with its item; one never placed goes here.
            const bool placed = row_is_placed(index);
            AVListItem* row = _rows.takeAt(index);
            delete list_widget->takeItem(index);
            if (!placed) row->deleteLater();
            break;
        }
    }
}

template <typename Test>
void AVList::select_where(Test test)
{
    for (int index = 0; index < _rows.size(); ++index) list_widget->item(index)->setSelected(test(_rows.at(index)));
}

void AVList::select_all()
{
    select_where([](AVListItem*) { return true; });
}

void AVList::select_all_audios()
{
    select_where([](AVListItem* row) { return is_audio_file(row->filepath()); });
}

void AVList::select_all_videos()
{
    select_where([](AVListItem* row) { return is_video_file(row->filepath()); });
}

void AVList::select_all_audio_tc_files()
{
    select_where([](AVListItem* row) { return row->has_audio_tc(); });
}

void AVList::set_default_selected_item()
{
    if (list_widget->selectedItems().isEmpty() && list_widget->count() == 1) list_widget->item(0)->setSelected(true);
}

void AVList::update_conflict_status()
{
    const auto& result = sdk().sync_info();
    if (!result) return;
    QSet<QString> conflict_filepaths;
    for (const auto& [group, paths] : result->iffyFiles) {
        for (const auto& path : paths) conflict_filepaths.insert(QString::fromStdString(path));
    }
    for (auto* row : _rows) {
        if (conflict_filepaths.contains(row->filepath())) {
            row->show_conflict_status();
        } else {
            row->hide_conflict_status();
        }
    }
}

void AVList::on_prefer_audio_tc_changed(const QStringList& filepaths)
{
    update_timecode_status(find_items_with_filepaths(filepaths));
}

void AVList::update_timecode_status(const QList<AVItemMixin*>& items)
{
    for (auto* item : items) static_cast<AVListItem*>(item)->update_timecode_status();
}

void AVList::update_audio_tc(const QStringList& filepaths)
{
    for (auto* item : find_items_with_filepaths(filepaths)) static_cast<AVListItem*>(item)->update_audio_tc();
}

void AVList::on_item_double_clicked(QListWidgetItem* item)
{
    const int index = list_widget->row(item);
    if (index >= 0 && index < _rows.size()) emit itemDoubleClicked(_rows.at(index));
}

void AVList::paintEvent(QPaintEvent* event)
{
    const int right = list_widget->verticalScrollBar()->isVisible() ? 7 : 13;
    const QMargins wanted(0, 5, right, 5);
    if (layout()->contentsMargins() != wanted) layout()->setContentsMargins(wanted);
    AVView::paintEvent(event);
}

}  // namespace clavory
