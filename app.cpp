/*
 * Builds the main window's working screen and wires its panels to each other, to the menu bus and
 * to the background update check. Construction goes from the inside out: media panel and player
 * first, then the two splitters that hold them, then shortcuts and menu handlers that need those
 * panels to exist. Key presses become signals, which the connections made here carry to the media
 * panel or the playback manager, while menu actions reach the same panels through AppMenuBar. Sync
 * failures, refused actions and update results come back as signals and end in a dialog, a toast
 * or a notice.
 */
#include "app.h"

#include <clocale>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>

#include "app_menu_bar.h"
#include "avlist/av_item_mixin.h"
#include "avlist/av_list_manager.h"
#include "avlist/menu_mixin.h"
#include "common/data_collect/data_collector.h"
#include "common/managers/configuration_manager.h"
#include "common/managers/language_manager.h"
#include "common/utils/url_opener.h"
#include "common/vantor_wrapper.h"
#include "components/clickable_label.h"
#include "components/dialogs/conflict_dialog.h"
#include "components/focus_ring.h"
#include "components/notices/toast_manager.h"
#include "config.h"
#include "common/managers/dialog_manager.h"
#include "common/managers/group_manager.h"
#include "common/utils/style_sheet.h"
#include "export/functions_widget.h"
#include "player/player.h"
#include "player/player_sync_manager.h"
#include "read_audio_tc/read_audio_tc_dialog.h"
#include "uncaught_errors.h"
#include "update/check_for_updates_thread.h"
#include "track/track_container/playback_link.h"
#include "track/track_container/track_container.h"

namespace clavory {

// The zero timer delays the first update check until the event loop runs, so construction is
// finished before the check starts. The timer is tied to this object and is dropped if the object
// goes first.
App::App(QWidget* parent) : I18nWidget<QFrame>(parent)
{
    setup();
    QTimer::singleShot(0, this, [this] { run_guarded([this] { _check_for_updates(); }); });
}

// The order matters: the layout must exist before setup_vertical_splitter adds to it, the
// horizontal splitter before the vertical one that contains it, and the media panel before the
// menu actions look it up.
void App::setup()
{
    // Fixes the decimal separator of the C library's number functions to a point. Under a locale
    // with a decimal comma, strtod would read "1.5" as 1.
    std::setlocale(LC_NUMERIC, "C");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 22);
    setLayout(layout);
    setup_style_sheet();
    setup_horizontal_splitter();
    setup_vertical_splitter();
    setup_shortcuts();
    setup_app_menu_actions();
    setup_data_collection();
    connect(&VantorWrapper::instance(), &VantorWrapper::sync_failed, this,
            [this](const SyncInfo& sync_info) { run_guarded([this, &sync_info] { _on_sync_failed(sync_info); }); });
    // What the bridge refuses while an export runs is told over the window.
    connect(&VantorWrapper::instance(), &VantorWrapper::action_refused, this,
            [this](const QString& reason) { ToastManager::instance().show(reason, window()); });
}

void App::setup_style_sheet()
{
    // The sheet goes on the parent so that it also reaches the widgets around this one; without a
    // parent no sheet is loaded.
    if (QWidget* window = parentWidget()) window->setStyleSheet(read_style_sheet(QStringLiteral("style.qss")));
    // The sheet leaves the focus to the ring, in every window of the program.
    FocusRing::install();
}

// Creates the panels that the splitters place later, so it has to run before toolbar() and the
// track panel's connection, which use player and player_manager.
void App::setup_avlist_player()
{
    auto* media_panel = new AVListManager(this);
    // The media panel's "Read Audio Timecode" opens the audio timecode dialog.
    MenuMixin::set_read_audio_tc_opener([](const QList<MediaFileInfoPtr>& records, QWidget* window) {
        ReadAudioTCDialog::show_dialog(records, window);
    });
    connect(this, &App::import_requested, media_panel, &AVListManager::show_import_dialog);
    connect(this, &App::select_all_requested, media_panel, &AVListManager::select_all);
    connect(this, &App::remove_requested, media_panel, &AVListManager::remove_files);
    avlist = media_panel;

    player = new Player(this);
    player_manager = new PlayerSyncManager(player);
    // Ownership is set here because the constructor is given the player alone; as a child, the
    // manager is destroyed together with this widget.
    player_manager->setParent(this);
    PlayerSyncManager* manager = player_manager;
    // The manager is the context object of this connection, so the lambda is no longer called once
    // the manager is destroyed.
    connect(player, &Player::eof_reached, manager,
            [manager](Player* reporter) { run_guarded([manager, reporter] { manager->on_eof_reached(reporter); }); });
    connect(this, &App::play_pause_requested, manager, &PlayerSyncManager::toggle_play_pause);
    connect(this, &App::prev_frame_requested, manager, &PlayerSyncManager::play_prev_frame);
    connect(this, &App::next_frame_requested, manager, &PlayerSyncManager::play_next_frame);
    // A double-click on a clip plays that one file alone.
    connect(media_panel, &AVListManager::itemDoubleClicked, manager, [manager](AVItemMixin* item) {
        // The path is copied out of the item first, so the guarded call works on its own string
        // and not on the list item.
        if (!item) return;
        const QString filepath = item->filepath();
        run_guarded([manager, filepath] { manager->start_single_file(filepath); });
    });
}

void App::setup_horizontal_splitter()
{
    // toolbar() places the player in its grid, so the player has to be created before the tool
    // area is built.
    setup_avlist_player();
    horizontal_splitter = new QSplitter(Qt::Horizontal);
    horizontal_splitter->setHandleWidth(10);
    // Keeps a drag of the handle from shrinking a panel to nothing.
    horizontal_splitter->setChildrenCollapsible(false);
    horizontal_splitter->addWidget(avlist);
    horizontal_splitter->addWidget(toolbar());
    horizontal_splitter->setSizes(kHorizontalSizes);
}

// Builds a new tool area on each call, together with a new banner and function bar, and overwrites
// the pointers to them; it is meant to run once, after the player exists.
QFrame* App::toolbar()
{
    auto* tool_area = new QFrame(this);
    auto* grid = new QGridLayout();
    // Column 0, with the banner and the player, takes the spare width; the function bar in column
    // 1 keeps to the width it asks for.
    grid->setColumnStretch(0, 1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setAlignment(Qt::AlignRight | Qt::AlignTop);
    function_bar = new FunctionsWidget(this);
    grid->addWidget(_setup_banner(), 0, 0, Qt::AlignCenter);
    grid->addWidget(player, 1, 0);
    // Starts at row 0, column 1 and spans two rows, so it stands beside both the banner and the
    // player.
    grid->addWidget(function_bar, 0, 1, 2, 1);
    tool_area->setLayout(grid);
    return tool_area;
}

void App::setup_vertical_splitter()
{
    vertical_splitter = new QSplitter(Qt::Vertical);
    vertical_splitter->setHandleWidth(10);
    vertical_splitter->setChildrenCollapsible(false);
    vertical_splitter->addWidget(horizontal_splitter);
    // Created without a parent; adding it to the splitter hands over ownership.
    auto* track_panel = new TrackContainer();
    track_container = track_panel;
    vertical_splitter->addWidget(track_panel);
    // The play-head seeks playback and follows the transport slider.
    connect_track_panel_to_playback(*track_panel, *player_manager);
    vertical_splitter->setSizes(kVerticalSizes);
    layout()->addWidget(vertical_splitter);
}

// QSplitter treats the numbers as proportions when they don't add up to its real size: with 925
// pixels to share, 850 and 1000 become 425 and 500, as far as the panels' minimum sizes allow.
void App::reset_layout()
{
    horizontal_splitter->setSizes(kHorizontalSizes);
    vertical_splitter->setSizes(kVerticalSizes);
}

// Each key gets its own QShortcut that emits one of this class's signals through a member pointer,
// so a new key needs only a new row in the table. Space and F share one request.
void App::setup_shortcuts()
{
    struct Binding {
        const char* key;
        void (App::*request)();
        bool guarded;  // imports or removes clips: not under an open dialog
    };
    static const Binding bindings[] = {
        {"Space", &App::play_pause_requested, false},  {"F", &App::play_pause_requested, false},
        {"Left", &App::prev_frame_requested, false},   {"Right", &App::next_frame_requested, false},
        {"Ctrl+O", &App::import_requested, true},      {"Ctrl+A", &App::select_all_requested, false},
        {"Backspace", &App::remove_requested, true},
    };
    // Delete is the Edit menu's own shortcut, so one press removes the selection once.
    for (const Binding& binding : bindings) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(binding.key)), this);
        connect(shortcut, &QShortcut::activated, this, [this, binding] {
            // Checked at the moment of the key press, not at setup, because dialogs come and go
            // while the shortcut lives.
            if (binding.guarded && DialogManager::instance().has_dialog_show()) return;
            run_guarded([this, binding] { (this->*binding.request)(); });
        });
    }
}

// Runs after the panels exist. The bus keeps a method of an object once per event, so registering
// it again would not make it run twice.
void App::setup_app_menu_actions()
{
    AppMenuBar& bus = AppMenuBar::instance();
    bus.add_event(AppMenuBar::EventType::RestoreLayout, this, &App::reset_layout);
    bus.add_event(AppMenuBar::EventType::ReadATC, &VantorWrapper::instance(), &VantorWrapper::notify_read_audio_tc);
    bus.add_event(AppMenuBar::EventType::CheckForUpdates, this, &App::_check_for_updates);
    // avlist is held as a plain QWidget, so the cast recovers the panel's own type; if it were
    // null or another widget, the media entries would get no handler here.
    if (auto* media_panel = qobject_cast<AVListManager*>(avlist)) {
        bus.add_event(AppMenuBar::EventType::Import, media_panel, &AVListManager::show_import_dialog);
        bus.add_event(AppMenuBar::EventType::DeleteFiles, media_panel, &AVListManager::remove_files);
        bus.add_event(AppMenuBar::EventType::CopyTimecode, media_panel, &AVListManager::copy_timecode);
        bus.add_event(AppMenuBar::EventType::SelectAllAudio, media_panel, &AVListManager::select_all_audios);
        bus.add_event(AppMenuBar::EventType::SelectAllVideo, media_panel, &AVListManager::select_all_videos);
        bus.add_event(AppMenuBar::EventType::SelectAllATC, media_panel, &AVListManager::select_all_audio_tc_files);
        bus.add_event(AppMenuBar::EventType::NewGroup, media_panel, &AVListManager::create_new_sync_group);
    }
}

void App::setup_data_collection() { DataCollector::instance().bind_events(); }

// Returns the banner without a parent; the grid in toolbar() takes it over. The picture is
// stretched to the label, whose height is fixed at 46 and whose width stops at 500.
ClickableLabel* App::_setup_banner()
{
    _banner = new ClickableLabel();
    connect(_banner, &ClickableLabel::clicked, this, [this] { run_guarded([this] { _on_banner_clicked(); }); });
    _banner->setMaximumWidth(500);
    _banner->setFixedHeight(46);
    _banner->setScaledContents(true);
    _update_banner_image();
    return _banner;
}

// Compares the resolved language, not the raw setting. Picture and address both ask here, so they
// cannot disagree about the language.
bool App::banner_is_chinese()
{
    const LanguageManager& languages = LanguageManager::instance();
    return languages.get_language(ConfigurationManager::instance().app_settings.language()) ==
           LanguageManager::Language::Chinese;
}

void App::_update_banner_image()
{
    _banner->setPixmap(QPixmap(banner_is_chinese() ? QStringLiteral(":/images/banner_ch.png")
                                                   : QStringLiteral(":/images/banner_en.png")));
}

void App::_on_banner_clicked()
{
    const LanguageManager& languages = LanguageManager::instance();
    const QString name = languages.get_language_name(ConfigurationManager::instance().app_settings.language());
    const QString address = QString::fromUtf8(banner_is_chinese() ? BANNER_URL_ZH : BANNER_URL_EN);
    DataCollector::instance().click_banner(name, address);
    open_url(QUrl(address));
}

// Turns each group number and its paths into one conflict entry: group 2 with two paths becomes
// one entry holding that group and two file names. The original map goes to the dialog as well.
void App::_on_sync_failed(const SyncInfo& sync_info)
{
    GroupConflicts conflicts;
    const GroupManager& groups = GroupManager::instance();
    for (const auto& [number, paths] : sync_info.iffyFiles) {
        QStringList files;
        for (const auto& path : paths) files << QString::fromStdString(path);
        conflicts.push_back({groups.group(number), files});
    }
    // The dialog deletes itself when it ends; nothing is read from it afterwards.
    auto* dialog = new ConflictDialog(std::move(conflicts), sync_info.iffyFiles, window());
    dialog->exec();
}

// The worker has no parent and disposes of itself through its finished signal. The pointer kept in
// the class is a QPointer, so it turns null when that worker is deleted and never dangles.
void App::_check_for_updates()
{
    auto checker = update_checker();
    checker->init_application();
    auto* worker = new CheckForUpdatesThread(checker);
    check_for_updates_thread = worker;
    // Connected before deleteLater so that the result is read while the worker still exists. The
    // worker object belongs to the thread that created it, so both slots run there and not on the
    // worker thread.
    connect(worker, &QThread::finished, this, [this, worker] { run_guarded([this, worker] { check_finished(worker); }); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Stays silent when there is no newer version, when the details are absent, or while an earlier
// notice is still open.
void App::check_finished(CheckForUpdatesThread* worker)
{
    const auto& [newer, information] = worker->res;
    if (!newer || !information || _showing_update_notice) return;
    // One notice at a time: a second check that finds the same version while it shows stays quiet.
    _showing_update_notice = true;
    // A copy, because the worker's deletion is already on its way and may happen while the notice
    // is open.
    const UpdateInformation shown = *information;
    update_checker()->show_new_version(shown, window());
    _showing_update_notice = false;
}

void App::_retranslate_ui()
{
    // A language change can arrive before _setup_banner has run, when there is no picture to swap
    // yet.
    if (_banner) _update_banner_image();
}

}  // namespace clavory
