#include "avlist/av_list.h"

#include <algorithm>
#include <functional>

#include <QAbstractListModel>
#include <QEvent>
#include <QItemSelection>
#include <QListView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include "avlist/av_list_item.h"
#include "avlist/clip_thumbnail.h"
#include "avlist/drag_drop_mixin.h"
#include "common/utils/gui_call_queue.h"
#include "common/utils/media_files.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "uncaught_errors.h"

namespace clavory {

// The list's rows in display order, as the model its view shows: one item per
// row, with no text or picture of its own, sized by the row's size hint.
class AVListRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::SizeHintRole || index.row() < 0 || index.row() >= hints.size()) return {};
        return hints.at(index.row());
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    void insert(qsizetype at, AVListItem* row, const QSize& hint)
    {
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
        rows.insert(at, row);
        hints.insert(at, hint);
        endInsertRows();
    }
    void remove(qsizetype first, qsizetype count)
    {
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
        rows.remove(first, count);
        hints.remove(first, count);
        endRemoveRows();
    }
    void set_hint(qsizetype at, const QSize& hint)
    {
        hints[at] = hint;
        const QModelIndex changed = index(static_cast<int>(at));
        emit dataChanged(changed, changed, {Qt::SizeHintRole});
    }

    QList<AVListItem*> rows;
    QList<QSize> hints;
};

namespace {

// The list view under the rows. After every layout step (the view lays itself
// out a hundred items per pass of the loop) the list lays its rows in sight
// over their items again.
class RowListView : public QListView {
public:
    RowListView(QWidget* parent, std::function<void()> update_rows)
        : QListView(parent), _update_rows(std::move(update_rows))
    {
    }

    // A row's own size replaced the one its item had: the items move.
    void relayout_later() { scheduleDelayedItemsLayout(); }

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
    // Rows out of the list belong to no widget.
    for (AVListItem* row : std::as_const(_model->rows))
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

QListView* AVList::list()
{
    auto* view = new RowListView(this, [this] { run_guarded([&] { update_rows_in_sight(); }); });
    _model = new AVListRows(view);
    view->setModel(_model);
    list_widget = view;
    list_widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_widget->setFocusPolicy(Qt::NoFocus);
    list_widget->setSpacing(5);
    // Laid out a hundred rows per pass of the event loop, so a long list never holds the window up.
    list_widget->setLayoutMode(QListView::Batched);
    list_widget->setBatchSize(100);
    list_widget->setStyleSheet(QStringLiteral("background-color: transparent"));
    connect(list_widget, &QAbstractItemView::doubleClicked, this, &AVList::on_item_double_clicked);
    // Rows come into sight only where the list paints.
    list_widget->viewport()->installEventFilter(this);
    return list_widget;
}

QList<AVItemMixin*> AVList::items() const
{
    QList<AVItemMixin*> all;
    all.reserve(_model->rows.size());
    for (auto* row : std::as_const(_model->rows)) all.append(row);
    return all;
}

qsizetype AVList::item_count() const { return _model->rows.size(); }

AVItemMixin* AVList::item_at(qsizetype index) const { return _model->rows.at(index); }

QList<AVItemMixin*> AVList::selected_items() const
{
    // In the order of the selection model's selected indexes.
    QList<AVItemMixin*> selected;
    for (const QModelIndex& index : list_widget->selectionModel()->selectedIndexes()) {
        if (index.row() >= 0 && index.row() < _model->rows.size()) selected.append(_model->rows.at(index.row()));
    }
    return selected;
}

AVItemMixin* AVList::item_showing(const QString& filepath) const { return _shown.value(filepath); }

QList<AVItemMixin*> AVList::find_items_with_filepaths(const QStringList& filepaths) const
{
    return items_showing(filepaths);
}

QModelIndex AVList::find_list_item_with_filepath(const QString& filepath) const
{
    const qsizetype index = find_item_index(filepath);
    return index < 0 ? QModelIndex() : _model->index(static_cast<int>(index));
}

void AVList::import_file_with_media_infos(const QList<MediaFileInfoPtr>& media_infos)
{
    for (const auto& record : records_to_insert(media_infos)) {
        const QString path = QString::fromStdString(record->sourceURL);
        files.append(path);
        // Out of the window until it comes into sight: a row that joins the
        // window only where it shows costs the window nothing before, and
        // building it walks none of the window's widgets.
        auto* row = new AVListItem(path, record, AVListItem::Deferred{});
        _shown.insert(path, row);
        const QSize hint = row_size_hint(row);
        _model->insert(find_item_insert_row(row), row, hint);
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
    row->setParent(list_widget->viewport());
    row->ensurePolished();
    const QSize hint = row->sizeHint();
    _row_hints.insert(picture_height, hint);
    put_away(row);
    return hint;
}

AVListItem* AVList::row(int index)
{
    AVListItem* row = _model->rows.at(index);
    if (!_placed.contains(row)) {
        place_row(index, list_widget->visualRect(_model->index(index)));
        _placed.append(row);
    }
    return row;
}

bool AVList::row_is_placed(int index) const
{
    return _placed.contains(_model->rows.at(index));
}

void AVList::place_row(int index, const QRect& rect)
{
    AVListItem* row = _model->rows.at(index);
    if (row->parentWidget() != list_widget->viewport()) {
        row->ensure_built();
        // Joins the view here and takes its sheet; its styled size follows.
        row->setParent(list_widget->viewport());
        row->ensurePolished();
        const QSize hint = row->sizeHint();
        if (_model->hints.at(index) != hint) {
            _model->set_hint(index, hint);
            static_cast<RowListView*>(list_widget)->relayout_later();
        }
    } else {
        _kept.removeOne(row);
    }
    // Shown once its item has a place.
    if (!rect.isValid()) return;
    if (row->geometry() != rect) row->setGeometry(rect);
    if (row->isHidden()) row->show();
}

void AVList::put_away(AVListItem* row)
{
    row->hide();
    _kept.append(row);
    if (_kept.size() <= kKeptRows) return;
    // The row put away longest gives its widgets back and leaves the window.
    AVListItem* oldest = _kept.takeFirst();
    oldest->release();
    oldest->setParent(nullptr);
}

void AVList::update_rows_in_sight()
{
    // Placing a row may lay the list out, which comes back here.
    if (_updating_rows) return;
    const QScopedValueRollback updating(_updating_rows, true);
    const int count = static_cast<int>(_model->rows.size());
    const QRect area = list_widget->viewport()->rect();
    auto rect_of = [this](int index) { return list_widget->visualRect(_model->index(index)); };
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
    QList<AVListItem*> in_sight;
    for (int index = low; index < count; ++index) {
        const QRect rect = rect_of(index);
        if (!rect.isValid() || rect.top() > area.bottom()) break;
        place_row(index, rect);
        in_sight.append(_model->rows.at(index));
    }
    const QSet<AVListItem*> staying(in_sight.begin(), in_sight.end());
    for (AVListItem* row : std::as_const(_placed))
        if (!staying.contains(row)) put_away(row);
    _placed = std::move(in_sight);
}

bool AVList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_widget->viewport() && event->type() == QEvent::Paint) update_rows_in_sight();
    return AVView::eventFilter(watched, event);
}

void AVList::on_file_removed(const QStringList& removed)
{
    QSet<QString> gone;
    for (const auto& [first, count] : find_item_runs(removed)) {
        for (qsizetype index = first; index < first + count; ++index) {
            AVListItem* row = _model->rows.at(index);
            gone.insert(row->filepath());
            // A row in sight goes at the next pass; a row put away, hidden or out of
            // the window, with as many others as a slice of time allows.
            if (_placed.removeOne(row)) {
                row->hide();
                row->deleteLater();
            } else {
                _kept.removeOne(row);
                delete_in_slices(row);
            }
        }
        // A run of neighbours leaves the model and the selection at once.
        _model->remove(first, count);
    }
    for (const QString& path : std::as_const(gone)) _shown.remove(path);
    if (!gone.isEmpty()) files.removeIf([&](const QString& path) { return gone.contains(path); });
}

template <typename Test>
void AVList::select_where(Test test)
{
    // The passing rows as runs of neighbours, selected in one step.
    QItemSelection selection;
    const int count = static_cast<int>(_model->rows.size());
    int first = -1;
    for (int index = 0; index <= count; ++index) {
        const bool passes = index < count && test(_model->rows.at(index));
        if (passes && first < 0) first = index;
        if (!passes && first >= 0) {
            selection.select(_model->index(first), _model->index(index - 1));
            first = -1;
        }
    }
    list_widget->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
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
    QItemSelectionModel* selection = list_widget->selectionModel();
    if (!selection->hasSelection() && _model->rows.size() == 1) selection->select(_model->index(0), QItemSelectionModel::Select);
}

void AVList::update_conflict_status()
{
    const auto& result = sdk().sync_info();
    if (!result) return;
    QSet<QString> conflict_filepaths;
    for (const auto& [group, paths] : result->iffyFiles) {
        for (const auto& path : paths) conflict_filepaths.insert(QString::fromStdString(path));
    }
    for (auto* row : std::as_const(_model->rows)) {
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

void AVList::on_item_double_clicked(const QModelIndex& index)
{
    if (index.isValid() && index.row() < _model->rows.size()) emit itemDoubleClicked(_model->rows.at(index.row()));
}

void AVList::paintEvent(QPaintEvent* event)
{
    const int right = list_widget->verticalScrollBar()->isVisible() ? 7 : 13;
    const QMargins wanted(0, 5, right, 5);
    if (layout()->contentsMargins() != wanted) layout()->setContentsMargins(wanted);
    AVView::paintEvent(event);
}

}  // namespace clavory
