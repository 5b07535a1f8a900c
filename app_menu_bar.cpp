/*
 * Builds the main window's menus and passes their actions on as numbered events to handlers that
 * other objects have registered. A triggered action runs through run_guarded into post, either
 * directly or by way of _triggered, which drops it while a dialog is showing. Handlers may be
 * registered before init, since the bus exists from the first call of instance(); init then ties
 * it to a window and creates the menus in a fixed order, because later menus reuse actions made by
 * earlier ones. Entries that concern the window itself, such as minimizing or centring, act on it
 * without an event.
 */
#include "app_menu_bar.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>

#include "common/app_log.h"
#include "common/managers/dialog_manager.h"
#include "common/utils/platform.h"
#include "common/utils/url_opener.h"
#include "components/dialogs/about.h"
#include "config.h"
#include "uncaught_errors.h"
#include "update/version_display.h"

namespace clavory {
namespace {

// A light bar with dark drop-down menus; the selected item in translucent amber.
constexpr const char* kMenuStyleSheet = R"(
QMenuBar {
    background-color: rgba(239, 244, 249, 1);
    spacing: 3px;
    font-size: 12px;
    font-weight: 500;
    color: rgba(27, 27, 27, 0.90);
}
QMenuBar::item {
    font-size: 12px;
    font-weight: 500;
    color: rgba(27, 27, 27, 0.90);
    background: transparent;
}
QMenu {
    background-color: #262626;
    font-size: 16px;
    padding: 10px;
    border: 1px solid rgba(77, 77, 77, 1);
    border-radius: 8px;
}
QMenu::separator {
    height: 1px;
    background-color: #3B3B3B;
    margin: 5px 0;
}
QMenu::item {
    background: transparent;
    padding: 10px 20px;
    color: white;
}
QMenu::item:selected {
    background-color: rgba(255, 191, 0, 0.5);
    border-radius: 8px;
}
QMenu::item:hover {
    color: rgba(255, 255, 255, 0.75);
    background-color: rgba(255, 191, 0, 0.25);
}
QMenu::item:pressed {
    color: rgba(255, 255, 255, 0.5);
    background-color: rgba(255, 191, 0, 0.25);
}
QShortcut {
    color: #ff0000;
}
)";

// Builds a shortcut from Ctrl, optional further modifiers and a key: Key_X with ShiftModifier
// gives Ctrl+Shift+X. On macOS Qt maps ControlModifier to the Command key.
QKeySequence ctrl(Qt::Key key, Qt::KeyboardModifiers more = Qt::NoModifier)
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier | more, key));
}

}  // namespace

AppMenuBar& AppMenuBar::instance()
{
    // A QPointer and not a plain static object, because the window owns the bus after init and
    // deletes it; the pointer then reads null and the next call creates a fresh bus. References
    // kept from before are invalid by then.
    static QPointer<AppMenuBar> bus;
    if (!bus) bus = new AppMenuBar();
    return *bus;
}

AppMenuBar::AppMenuBar() : QObject(nullptr) {}

// Finds or creates the event's list, clears out dead handlers, then appends the new one unless the
// same object and method are already there. Registering one method twice for event 2 leaves one
// entry, so it runs once per post.
void AppMenuBar::add_handler(int event, Handler handler)
{
    auto entry = std::find_if(_events.begin(), _events.end(), [event](const auto& e) { return e.first == event; });
    // insert may move the vector's storage, so the iterator it returns replaces the old one.
    if (entry == _events.end()) entry = _events.insert(_events.end(), {event, {}});
    auto& handlers = entry->second;
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [](const Handler& h) { return !h.object; }),
                   handlers.end());
    const bool known = std::any_of(handlers.begin(), handlers.end(), [&handler](const Handler& h) {
        return h.object == handler.object && h.key == handler.key;
    });
    if (!known) handlers.push_back(std::move(handler));
}

// Matches on object and method key together, so other methods of the same object stay registered.
// The order of the remaining handlers is kept, and the event's list stays in place even when it
// becomes empty.
void AppMenuBar::remove_handler(int event, const QObject* object, const std::string& key)
{
    for (auto& [type, handlers] : _events) {
        if (type != event) continue;
        auto found = std::find_if(handlers.begin(), handlers.end(), [&](const Handler& h) {
            return h.object == object && h.key == key;
        });
        if (found != handlers.end()) {
            handlers.erase(found);
            return;
        }
    }
    throw std::invalid_argument("no such handler registered for event " + std::to_string(event));
}

// An event nobody registered for is logged and has no other effect.
void AppMenuBar::post(int event)
{
    app_log::info("app menu emit event {}", event);
    // Works on a copy, so a handler may add or remove registrations while the event is being
    // delivered. Such changes count from the next post: a handler removed meanwhile is still
    // called this time, if its object lives.
    std::vector<Handler> handlers;
    for (const auto& [type, registered] : _events)
        if (type == event) handlers = registered;
    // Tested just before each call, since an earlier handler may have destroyed the object of a
    // later one.
    for (const Handler& handler : handlers)
        if (handler.object) handler.call();
}

// The dialog check happens when the action fires, so the actions stay enabled and their shortcuts
// are simply ignored meanwhile.
void AppMenuBar::_triggered(int event_type)
{
    if (DialogManager::instance().has_dialog_show()) return;
    post(event_type);
}

// The menu order is a dependency: the system menu creates About and the personal settings action,
// which File and Help reuse, and File creates the import and export actions that Edit shows on
// Windows.
void AppMenuBar::init(QMainWindow* window)
{
    _window = window;
    // Changing the flags of a visible window hides it in Qt, so init belongs before the window is
    // shown.
    if (is_windows()) window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    setParent(window);
    QMenuBar* menu_bar = window->menuBar();
    // Uses the platform's own menu bar where there is one, as on macOS; the style sheet for the
    // bar matters where Qt draws it.
    menu_bar->setNativeMenuBar(true);
    menu_bar->setStyleSheet(QString::fromUtf8(kMenuStyleSheet));
    _init_system_menu(menu_bar);
    _init_file_menu(menu_bar);
    _init_edit_menu(menu_bar);
    _init_window_menu(menu_bar);
    _init_help_menu(menu_bar);
    // Every action acts on its shortcut wherever it stands, menu or none.
    window->addActions(findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly));
    // Must come last: it sets texts on the actions of all the menus, and they were created without
    // any.
    _retranslate_ui();
}

// Parenting the action to the bus is what lets init find it and add it to the window; an action
// made after init, or with another parent, would miss that step.
QAction* AppMenuBar::make_action(const QKeySequence& shortcut)
{
    auto* action = new QAction(this);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    return action;
}

// For actions that must not run under an open dialog, such as import, export, deletion and the
// settings.
QAction* AppMenuBar::guarded_action(int event, const QKeySequence& shortcut)
{
    QAction* action = make_action(shortcut);
    connect(action, &QAction::triggered, this, [this, event] { run_guarded([this, event] { _triggered(event); }); });
    return action;
}

// For actions that may run while a dialog is showing, such as selecting, copying the timecode or
// restoring the layout.
QAction* AppMenuBar::direct_action(int event, const QKeySequence& shortcut)
{
    QAction* action = make_action(shortcut);
    connect(action, &QAction::triggered, this, [this, event] { run_guarded([this, event] { post(event); }); });
    return action;
}

// The sheet gives the menus rounded corners. Without a translucent, frameless popup the area
// outside the curve would be filled, and the system shadow would trace the square outline.
void AppMenuBar::popup_look(QMenu* menu)
{
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
}

// Creates both actions on every platform, even where this menu is hidden, because the File and
// Help menus and the text update rely on them.
void AppMenuBar::_init_system_menu(QMenuBar* menu_bar)
{
    _system_menu = menu_bar->addMenu(QString());
    _about = make_action({});
    connect(_about, &QAction::triggered, this, [this] { run_guarded([this] { _show_about(); }); });
    // On macOS this role puts the entry in the application menu and keeps Qt from choosing a role
    // by the entry's text.
    _about->setMenuRole(QAction::ApplicationSpecificRole);
    _personal_settings = guarded_action(EventType::SystemSettings, ctrl(Qt::Key_Period));
    _personal_settings->setShortcutVisibleInContextMenu(true);
    _personal_settings->setMenuRole(QAction::ApplicationSpecificRole);
    if (is_windows() || is_macos()) {
        _system_menu->addAction(_about);
        _system_menu->addAction(_personal_settings);
    } else {
        // Its entries stand in File and Help here; an untitled empty menu would only confuse.
        _system_menu->menuAction()->setVisible(false);
    }
}

// On Windows this menu holds settings, minimize and exit, and the import and export entries move
// to Edit; elsewhere they stand here. The actions are created in both cases, so their shortcuts
// work either way.
void AppMenuBar::_init_file_menu(QMenuBar* menu_bar)
{
    _file_menu = menu_bar->addMenu(QString());
    popup_look(_file_menu);
    _import_files = guarded_action(EventType::Import, ctrl(Qt::Key_I));
    _export_xml = guarded_action(EventType::ExportXML, ctrl(Qt::Key_X, Qt::ShiftModifier));
    _export_aaf = guarded_action(EventType::ExportAAF, ctrl(Qt::Key_A, Qt::ShiftModifier));
    if (is_windows()) {
        _file_menu->addAction(_personal_settings);
        // Created on Windows alone, so both pointers stay null elsewhere and _retranslate_ui tests
        // them.
        _exit = make_action({});
        _hide = make_action({});
        connect(_hide, &QAction::triggered, this, [this] {
            if (_window) _window->showMinimized();
        });
        _file_menu->addAction(_hide);
        // Leaves the main event loop with exit code 0.
        connect(_exit, &QAction::triggered, this, [] { QCoreApplication::exit(0); });
        _file_menu->addAction(_exit);
    } else {
        _file_menu->addActions({_import_files, _export_xml, _export_aaf});
        if (!is_macos()) _file_menu->addAction(_personal_settings);
    }
}

// On Windows the three import and export actions come first, followed by the eight entries created
// here; on other platforms the eight stand alone.
void AppMenuBar::_init_edit_menu(QMenuBar* menu_bar)
{
    _edit_menu = menu_bar->addMenu(QString());
    popup_look(_edit_menu);
    _sync_settings = guarded_action(EventType::SyncSettings, ctrl(Qt::Key_S));
    _delete_files = guarded_action(EventType::DeleteFiles, QKeySequence(Qt::Key_Delete));
    _copy_timecode = direct_action(EventType::CopyTimecode, ctrl(Qt::Key_C, Qt::ShiftModifier));
    _select_all_audio = direct_action(EventType::SelectAllAudio, {});
    _select_all_video = direct_action(EventType::SelectAllVideo, {});
    _select_all_aTC = direct_action(EventType::SelectAllATC, {});
    _read_audio_tc = guarded_action(EventType::ReadATC, ctrl(Qt::Key_R));
    _new_group = guarded_action(EventType::NewGroup, ctrl(Qt::Key_G));
    if (is_windows()) _edit_menu->addActions({_import_files, _export_xml, _export_aaf});
    _edit_menu->addActions({_sync_settings, _delete_files, _copy_timecode, _select_all_audio, _select_all_video,
                            _select_all_aTC, _read_audio_tc, _new_group});
}

// Centring is handled on the spot, needing nothing but the window; the other three entries are
// posted as events.
void AppMenuBar::_init_window_menu(QMenuBar* menu_bar)
{
    _window_menu = menu_bar->addMenu(QString());
    popup_look(_window_menu);
    _restore_layout = direct_action(EventType::RestoreLayout, {});
    _restore_layout->setIconVisibleInMenu(false);
    _hide_tool_bar = direct_action(EventType::HideToolBar, QKeySequence(Qt::Key_H));
    _hide_tool_bar->setIconVisibleInMenu(true);
    _show_tool_bar = direct_action(EventType::ShowToolBar, QKeySequence(Qt::Key_T));
    _show_tool_bar->setIconVisibleInMenu(true);
    _center_window = make_action(QKeySequence(Qt::Key_C));
    _center_window->setIconVisibleInMenu(true);
    connect(_center_window, &QAction::triggered, this, [this] {
        if (_window) _centered_window(_window);
    });
    _window_menu->addActions({_restore_layout, _hide_tool_bar, _show_tool_bar, _center_window});
}

// About is added here except on macOS, so on Windows it appears in both the system menu and Help
// as the same action object.
void AppMenuBar::_init_help_menu(QMenuBar* menu_bar)
{
    _help_menu = menu_bar->addMenu(QString());
    popup_look(_help_menu);
    _help = make_action({});
    connect(_help, &QAction::triggered, this, [this] { _link_to_help(); });
    _feed_back = direct_action(EventType::Feedback, {});
    _check_for_updates = direct_action(EventType::CheckForUpdates, {});
    _help_menu->addActions({_help, _feed_back, _check_for_updates});
    if (!is_macos()) _help_menu->addAction(_about);
}

// Repeats the dialog check because the About action is connected directly and does not pass
// through _triggered.
void AppMenuBar::_show_about()
{
    if (DialogManager::instance().has_dialog_show()) return;
    // The box deletes itself when it ends; nothing is read from it afterwards.
    auto* about = new About(_window, current_version_display());
    about->exec();
}

void AppMenuBar::_link_to_help() { open_url(QUrl(QString::fromUtf8(HELP_CENTER_URL))); }

// A frame of 800 by 600 on an area of 1920 by 1040 at the origin lands at (560, 220). One of 2000
// by 1200 would start at (-40, -80) and is moved to (0, 0), sticking out at the right and the
// bottom instead.
QPoint AppMenuBar::centered_position(const QRect& frame, const QRect& available)
{
    QRect r = frame;
    r.moveCenter(available.center());
    // A window larger than the area keeps its title bar reachable: left and top inside.
    return {std::max(r.left(), available.left()), std::max(r.top(), available.top())};
}

void AppMenuBar::_centered_window(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen) return;
    // frameGeometry includes the window's frame and move places the frame's corner, so both sides
    // use the same measure. The available geometry leaves out areas such as a taskbar.
    window->move(centered_position(window->frameGeometry(), screen->availableGeometry()));
}

void AppMenuBar::_retranslate_ui()
{
    // A language change before init finds no menus yet. init creates them together before setting
    // texts, so this one pointer answers for the others, apart from the two Windows entries tested
    // below.
    if (!_file_menu) return;
    _file_menu->setTitle(translate("navigation_bar_file"));
    _edit_menu->setTitle(translate("navigation_bar_file_edit"));
    _window_menu->setTitle(translate("navigation_bar_file_window"));
    _help_menu->setTitle(translate("navigation_bar_file_help"));
    _about->setText(translate("navigation_bar_sync"));
    _personal_settings->setText(translate("navigation_bar_sync_setting"));
    _import_files->setText(translate("navigation_bar_file_import"));
    _export_xml->setText(translate("navigation_bar_file_export_xml"));
    _export_aaf->setText(translate("navigation_bar_file_export_aaf"));
    _sync_settings->setText(translate("navigation_bar_file_edit_sync_set"));
    _delete_files->setText(translate("navigation_bar_file_edit_delete"));
    _copy_timecode->setText(translate("navigation_bar_file_edit_copy"));
    _select_all_audio->setText(translate("navigation_bar_file_edit_all_audio"));
    _select_all_video->setText(translate("navigation_bar_file_edit_all_video"));
    _select_all_aTC->setText(translate("navigation_bar_file_edit_all_atc"));
    _restore_layout->setText(translate("navigation_bar_file_window_defaut"));
    _hide_tool_bar->setText(translate("navigation_bar_file_window_hide"));
    _show_tool_bar->setText(translate("navigation_bar_file_window_show"));
    _center_window->setText(translate("navigation_bar_file_window_position"));
    _help->setText(translate("navigation_bar_file_help"));
    _feed_back->setText(translate("navigation_bar_file_help_feedback"));
    _check_for_updates->setText(translate("navigation_bar_file_help_update"));
    _read_audio_tc->setText(translate("navigation_bar_file_edit_read_tc"));
    _new_group->setText(translate("navigation_bar_file_edit_group"));
    if (_exit) _exit->setText(translate("navigation_bar_sync_logout"));
    if (_hide) _hide->setText(translate("navigation_bar_sync_hide"));
}

}  // namespace clavory
