#pragma once
// The clip views' import road, right-click menu and clip actions, shared by
// the list view and the grid view. A view derives from it and answers
// menu_host() (itself), selected_items() and post_offset_changed() (its own
// offset_changed signal).
//
// Every change goes to the bridge; the views change when its signals come
// back. While a modal dialog shows, importing, removing and the group commands
// do nothing, so a shortcut cannot act under an open dialog.

#include <functional>

#include <QList>
#include <QPointer>
#include <QStringList>

#include "avlist/offset_option.h"
#include "define/records.h"

class QAction;
class QMenu;
class QPoint;
class QWidget;
class QWidgetAction;

namespace clavory {

class AVItemMixin;

class MenuMixin {
public:
    virtual ~MenuMixin() = default;

    virtual QWidget* menu_host() = 0;
    virtual QList<AVItemMixin*> selected_items() const = 0;
    // The host's offset_changed signal: the offset dialog's report, relayed.
    virtual void post_offset_changed(const QStringList& paths, const OffsetOption& option) = 0;

    // Import road: the file chooser, then the media files among its choice.
    // Neither opens while a dialog shows or once the window has closed.
    void show_import_dialog();
    // Keeps the media files (by name), runs the progress dialog over the
    // window while the bridge imports them; returns when it has closed, at
    // once when no media file is left.
    void show_import_loading_dialog(const QStringList& files);

    // The right-click menu for the selection at `position` (host coordinates);
    // returns when it has closed.
    void show_context_menu(const QPoint& position);
    // The Set Sync Group submenu, owned by `parent`.
    QMenu* sync_group_menu(QWidget* parent);
    void on_menu_hovered(QAction* action);
    static void setup_menu_style(QMenu* menu);

    // Clip actions on the selection.
    void create_new_sync_group();
    void group_off();
    void set_group_id(int group_id);
    void remove_files();
    void prefer_file_tc();
    void prefer_audio_tc();
    void show_offset_dialog();
    void show_info();
    void show_read_audio_tc();

    // The audio timecode dialog, run modally over `window` for the records;
    // installed by whoever builds that dialog. Without one nothing opens.
    using ReadAudioTcOpener = std::function<void(const QList<MediaFileInfoPtr>& records, QWidget* window)>;
    static void set_read_audio_tc_opener(ReadAudioTcOpener opener);

    // The Remove Files row and the group rows of the menu built last.
    QPointer<QWidgetAction> remove_action;
    QList<QPointer<QWidgetAction>> _group_actions;

private:
    QStringList selected_paths() const;
    static bool modal_dialog_showing();
    bool import_refused();
};

}  // namespace clavory
