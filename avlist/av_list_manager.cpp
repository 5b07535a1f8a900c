/*
 * Wires the header, the bridge and the two views to a stack of pages. Bridge signals and mode
 * switches lead to auto_switch_stacked_widget(), which picks the page from `mode` and from whether
 * media exists. Commands go to one view, chosen by the same `mode`, while group badges, sync
 * badges and offset choices are applied to both views so that the hidden one does not fall behind.
 * The views are created in setup(), before the panel makes its own bridge connections, and that
 * order matters.
 */
#include "avlist/av_list_manager.h"

#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "avlist/av_grid.h"
#include "avlist/av_grid_item.h"
#include "avlist/av_list.h"
#include "avlist/av_list_header.h"
#include "avlist/av_list_item.h"
#include "avlist/av_list_mode.h"
#include "avlist/drag_drop_mixin.h"
#include "avlist/import_widget.h"
#include "common/managers/dialog_manager.h"
#include "common/vantor_wrapper.h"
#include "components/group_frame.h"
#include "components/hovered_icon_button2.h"
#include "uncaught_errors.h"

namespace clavory {

AVListManager::AVListManager(QWidget* parent) : QWidget(parent), mode(AVListMode::List)
{
    // Qt calls directly connected slots in the order they were connected. The views connect inside
    // setup(), so moving it below the bridge connections would run the page rule before the views
    // have handled the same signal.
    setup();
    setAcceptDrops(true);
    drag_drop = new DragDropMixin(this);
    connect(drag_drop, &DragDropMixin::dropped, this,
            [this](const QStringList& paths) { run_guarded([&] { show_import_loading_dialog(paths); }); });

    VantorWrapper& bridge = sdk();
    connect(&bridge, &VantorWrapper::imported, this, [this] { auto_switch_stacked_widget(); });
    connect(&bridge, &VantorWrapper::import_finished, this, [this] { update_timecode(); });
    // Two separate slots for one signal, run in this order: the page is chosen first, then the
    // timecodes are refreshed.
    connect(&bridge, &VantorWrapper::file_removed, this, [this] { auto_switch_stacked_widget(); });
    connect(&bridge, &VantorWrapper::file_removed, this, [this] { update_timecode(); });
    connect(&bridge, &VantorWrapper::sync_info_reseted, this, &AVListManager::on_sync_info_reset);
    connect(&bridge, &VantorWrapper::read_audio_tc_clicked, this,
            [this] { run_guarded([this] { show_read_audio_tc(); }); });
    connect(&bridge, &VantorWrapper::signal_visible_changed, this, &AVListManager::on_sync_status_toggle);
}

void AVListManager::setup()
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    setLayout(layout);

    header = new AVListHeader;
    connect(header->icon_add, &QToolButton::clicked, this, [this] { run_guarded([this] { show_import_dialog(); }); });
    connect(header, &AVListHeader::list_mode_switched, this, &AVListManager::switch_list_mode);
    layout->addWidget(header);

    // The views connect to the bridge before the panel does, so on `imported`
    // and `file_removed` their items exist or are gone when the page rule runs.
    avlist = new AVList;
    connect(avlist, &AVList::itemDoubleClicked, this, &AVListManager::itemDoubleClicked);
    // An offset choice made in either view comes back through the panel, which writes it to the
    // items of both.
    connect(avlist, &AVList::offset_changed, this, &AVListManager::update_offset_option);
    avgrid = new AVGrid;
    connect(avgrid, &AVGrid::itemDoubleClicked, this, &AVListManager::itemDoubleClicked);
    connect(avgrid, &AVGrid::offset_changed, this, &AVListManager::update_offset_option);

    stacked_widget = new QStackedWidget(this);
    // The order of these three calls fixes the page numbers used in auto_switch_stacked_widget():
    // 0 for import, 1 for the list, 2 for the grid. Adding a page in between means changing the
    // numbers there.
    stacked_widget->addWidget(import_widget());
    stacked_widget->addWidget(avlist);
    stacked_widget->addWidget(avgrid);
    layout->addWidget(stacked_widget);
    // Picks the first page from the bridge's present state, so media that already exists is shown
    // without waiting for a signal.
    auto_switch_stacked_widget();
}

QWidget* AVListManager::import_widget()
{
    auto* page = new GroupFrame;
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignCenter);
    auto* box = new ImportWidget;
    connect(box, &ImportWidget::clicked, this, [this] { run_guarded([this] { show_import_dialog(); }); });
    layout->addWidget(box);
    return page;
}

QWidget* AVListManager::current_mode_widget() const { return current_view(); }

AVView* AVListManager::current_view() const
{
    // The null for an unknown mode is part of the contract: the forwarding methods below test for
    // it and then do nothing.
    if (mode == AVListMode::List) return avlist;
    if (mode == AVListMode::Grid) return avgrid;
    return nullptr;
}

template <typename Command>
void AVListManager::on_current_view(Command command)
{
    // The command receives the concrete AVList or AVGrid pointer, not an AVView. Each lambda
    // passed in is therefore compiled for both classes, and the method it calls has to exist under
    // the same name in both.
    if (DialogManager::instance().has_dialog_show()) return;
    if (mode == AVListMode::List) {
        command(avlist);
    } else if (mode == AVListMode::Grid) {
        command(avgrid);
    }
}

void AVListManager::auto_switch_stacked_widget()
{
    // Tested before the mode, so with no media the import page shows in list and grid mode alike.
    // With media and an unknown mode the current page stays.
    if (sdk().media_infos().empty()) {
        stacked_widget->setCurrentIndex(0);
    } else if (mode == AVListMode::List) {
        stacked_widget->setCurrentIndex(1);
    } else if (mode == AVListMode::Grid) {
        stacked_widget->setCurrentIndex(2);
    }
}

void AVListManager::switch_list_mode(const QString& new_mode)
{
    // This is a separate copy of the header's mode. The header sets its own before it emits, so a
    // direct call to this method changes the page but not the header's highlight.
    mode = new_mode;
    auto_switch_stacked_widget();
}

void AVListManager::update_offset_option(const QStringList& filepaths, const OffsetOption& offset_option)
{
    // A set makes each test one hash lookup. With 500 paths and 2000 items, that is 2000 lookups
    // per view instead of up to a million string comparisons.
    const QSet<QString> paths(filepaths.begin(), filepaths.end());
    for (auto* item : avlist->items()) {
        if (paths.contains(item->filepath())) item->offset_option = offset_option;
    }
    for (auto* item : avgrid->items()) {
        if (paths.contains(item->filepath())) item->offset_option = offset_option;
    }
}

void AVListManager::on_sync_info_reset()
{
    // Done on both views whatever page shows, so a later mode switch does not bring up badges from
    // the sync that was reset.
    avlist->hide_group();
    avlist->hide_sync_status();
    avgrid->hide_group();
    avgrid->hide_sync_status();
}

void AVListManager::on_sync_status_toggle(bool visible)
{
    // Affects the sync badges alone; the group badges stay as they are, unlike in
    // on_sync_info_reset().
    if (visible) {
        avlist->show_sync_status();
        avgrid->show_sync_status();
    } else {
        avlist->hide_sync_status();
        avgrid->hide_sync_status();
    }
}

void AVListManager::show_import_dialog()
{
    // No dialog test here, in contrast to on_current_view(): for these commands the view itself
    // holds back.
    if (AVView* view = current_view()) view->show_import_dialog();
}

void AVListManager::show_import_loading_dialog(const QStringList& files)
{
    if (AVView* view = current_view()) view->show_import_loading_dialog(files);
}

void AVListManager::show_read_audio_tc()
{
    if (AVView* view = current_view()) view->show_read_audio_tc();
}

void AVListManager::select_all()
{
    // Goes through on_current_view(), so it does nothing while a dialog shows, as do the three
    // selection commands that follow.
    on_current_view([](auto* view) { view->select_all(); });
}

void AVListManager::select_all_audios()
{
    on_current_view([](auto* view) { view->select_all_audios(); });
}

void AVListManager::select_all_videos()
{
    on_current_view([](auto* view) { view->select_all_videos(); });
}

void AVListManager::select_all_audio_tc_files()
{
    on_current_view([](auto* view) { view->select_all_audio_tc_files(); });
}

void AVListManager::remove_files()
{
    if (AVView* view = current_view()) view->remove_files();
}

void AVListManager::copy_timecode()
{
    if (AVView* view = current_view()) view->copy_timecode();
}

void AVListManager::create_new_sync_group()
{
    if (AVView* view = current_view()) view->create_new_sync_group();
}

void AVListManager::update_timecode()
{
    if (AVView* view = current_view()) view->update_timecode();
}

}  // namespace clavory
