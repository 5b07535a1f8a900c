#pragma once
// The main window's central widget: the working screen. The media panel on the
// left; on the right the tool area with the banner above the player and the
// function bar beside both; the track panel below. Two splitters divide the
// space, and the Window menu's Default Window puts them back to 850 : 1000 and
// 500 : 300. Panels that are not built yet hold an empty placeholder in their slot.
//
// The window shortcuts post plain requests as signals; those that import or
// remove clips stay silent while a dialog is showing.

#include <QFrame>
#include <QList>
#include <QPointer>

#include "common/i18n_extensions.h"
#include "define/records.h"

class QSplitter;
class QLabel;

namespace clavory {

class CheckForUpdatesThread;
class ClickableLabel;
class Player;
class PlayerSyncManager;

class App : public I18nWidget<QFrame> {
    Q_OBJECT

public:
    static inline const QList<int> kHorizontalSizes{850, 1000};
    static inline const QList<int> kVerticalSizes{500, 300};

    explicit App(QWidget* parent);

    void setup();
    void setup_style_sheet();
    void setup_avlist_player();
    void setup_horizontal_splitter();
    void setup_vertical_splitter();
    QFrame* toolbar();
    void reset_layout();

    void setup_shortcuts();
    void setup_app_menu_actions();
    void setup_data_collection();

    // A sync left unresolved files: the conflict dialog over the window, groups
    // in ascending number; returns when it has closed.
    void _on_sync_failed(const SyncInfo& sync_info);

    // The promotion banner above the player: its picture and the page it opens
    // follow the language setting; a click is counted, then the page opens.
    ClickableLabel* _setup_banner();
    void _update_banner_image();
    void _on_banner_clicked();
    // The language the banner follows: the setting with Auto resolved.
    static bool banner_is_chinese();

    // Starts one update check on a worker of its own and returns at once.
    void _check_for_updates();
    // The answer of that worker's check: the new-version notice when it found one.
    void check_finished(CheckForUpdatesThread* worker);

    QWidget* avlist = nullptr;           // the media panel
    Player* player = nullptr;            // the player panel: the video player
    PlayerSyncManager* player_manager = nullptr;  // plays the sync result; a child of this
    QWidget* function_bar = nullptr;     // the function bar
    QWidget* track_container = nullptr;  // the track panel
    QSplitter* horizontal_splitter = nullptr;
    QSplitter* vertical_splitter = nullptr;
    QPointer<CheckForUpdatesThread> check_for_updates_thread;  // the latest check
    ClickableLabel* _banner = nullptr;

signals:
    void play_pause_requested();   // Space, F
    void prev_frame_requested();   // Left
    void next_frame_requested();   // Right
    void import_requested();       // Ctrl+O
    void select_all_requested();   // Ctrl+A
    void remove_requested();       // Backspace

protected:
    void _retranslate_ui() override;

private:
    bool _showing_update_notice = false;
};

}  // namespace clavory
