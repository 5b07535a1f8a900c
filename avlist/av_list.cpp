#include "avlist/av_list.h"

#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

#include "avlist/av_list_item.h"
#include "avlist/drag_drop_mixin.h"
#include "common/utils/media_files.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "uncaught_errors.h"

namespace clavory {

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
    list_widget = new QListWidget(this);
    list_widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_widget->setFocusPolicy(Qt::NoFocus);
    list_widget->setSpacing(5);
    // Laid out a hundred rows per pass of the event loop, so a long list never holds the window up.
    list_widget->setLayoutMode(QListView::Batched);
    list_widget->setBatchSize(100);
    list_widget->setStyleSheet(QStringLiteral("background-color: transparent"));
    connect(list_widget, &QListWidget::itemDoubleClicked, this, &AVList::on_item_double_clicked);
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
    QList<AVItemMixin*> selected;
    for (auto* item : list_widget->selectedItems()) {
        if (auto* row = qobject_cast<AVListItem*>(list_widget->itemWidget(item))) selected.append(row);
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
        auto* row = new AVListItem(path, record);
        // The rows take their looks from the view's sheet: polished under the
        // list first, so that the size hint counts the styled fonts and margins.
        row->setParent(list_widget->viewport());
        row->ensurePolished();
        item->setSizeHint(row->sizeHint());
        const qsizetype at = find_item_insert_row(row);
        _rows.insert(at, row);
        list_widget->insertItem(static_cast<int>(at), item);
        list_widget->setItemWidget(item, row);
    }
}

void AVList::on_file_removed(const QStringList& removed)
{
    for (const QString& path : removed) {
        files.removeOne(path);
        if (!_shown.remove(path)) continue;
        for (int index = 0; index < _rows.size(); ++index) {
            if (_rows.at(index)->filepath() != path) continue;
            _rows.removeAt(index);
            // The item widget goes with its item.
            delete list_widget->takeItem(index);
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
    if (auto* row = qobject_cast<AVListItem*>(list_widget->itemWidget(item))) emit itemDoubleClicked(row);
}

void AVList::paintEvent(QPaintEvent* event)
{
    const int right = list_widget->verticalScrollBar()->isVisible() ? 7 : 13;
    const QMargins wanted(0, 5, right, 5);
    if (layout()->contentsMargins() != wanted) layout()->setContentsMargins(wanted);
    AVView::paintEvent(event);
}

}  // namespace clavory
