#pragma once
// The media panel: the header above a stack of three pages, the import page
// while no media exists, then the list or the grid by the display mode. Both
// views fill themselves from the bridge at all times and keep their own
// selections; the panel only picks the page, forwards the window's commands
// and dropped files to the view of the current mode, relays double-clicks,
// and keeps the offset choice of either view on the matching clips of both.
//
// While a modal dialog shows, the selection commands do nothing (the views'
// own import, removal and group commands hold back the same way).

#include <QString>
#include <QStringList>
#include <QWidget>

#include "avlist/offset_option.h"

class QStackedWidget;

namespace clavory {

class AVGrid;
class AVItemMixin;
class AVList;
class AVView;
class AVListHeader;
class DragDropMixin;

class AVListManager : public QWidget {
    Q_OBJECT

public:
    explicit AVListManager(QWidget* parent = nullptr);

    QString mode;
    AVListHeader* header = nullptr;
    AVList* avlist = nullptr;
    AVGrid* avgrid = nullptr;
    QStackedWidget* stacked_widget = nullptr;
    DragDropMixin* drag_drop = nullptr;

    // The view of the current mode; null for an unknown mode.
    QWidget* current_mode_widget() const;
    void auto_switch_stacked_widget();
    void switch_list_mode(const QString& mode);
    void update_offset_option(const QStringList& filepaths, const OffsetOption& offset_option);
    void on_sync_info_reset();
    void on_sync_status_toggle(bool visible);

    // Forwarded to the view of the current mode.
    void show_import_dialog();
    void show_import_loading_dialog(const QStringList& files);
    void show_read_audio_tc();
    void select_all();
    void select_all_audios();
    void select_all_videos();
    void select_all_audio_tc_files();
    void remove_files();
    void copy_timecode();
    void create_new_sync_group();
    void update_timecode();

signals:
    void itemDoubleClicked(clavory::AVItemMixin* item);

private:
    void setup();
    QWidget* import_widget();
    AVView* current_view() const;
    template <typename Command>
    void on_current_view(Command command);
};

}  // namespace clavory
