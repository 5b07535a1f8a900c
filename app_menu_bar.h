#pragma once
// The main window's menus and the application's event bus. A menu action calls
// no feature: it posts an event type, and the panel that implements the feature
// registers a handler for it. Eight actions post through a guard that ignores
// them while a dialog is registered as showing.
//
// On Linux the menus are: File (Import, Export XML, Export AAF, Personal and
// System Settings), Edit, Window, Help (ending with About); the System menu
// stays empty and hidden. Every action is also added to the window, so its
// shortcut works whichever menu it stands in.

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include "common/i18n_extensions.h"

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

namespace clavory {

class AppMenuBar : public QObject, public I18nMixin {
    Q_OBJECT

public:
    // The event types: plain integers, any integer is accepted.
    struct EventType {
        static constexpr int About = 0;
        static constexpr int SystemSettings = 1;
        static constexpr int Import = 2;
        static constexpr int ExportXML = 3;
        static constexpr int ExportAAF = 4;
        static constexpr int SyncSettings = 5;
        static constexpr int DeleteFiles = 6;
        static constexpr int CopyTimecode = 7;
        static constexpr int SelectAllAudio = 8;
        static constexpr int SelectAllVideo = 9;
        static constexpr int SelectAllATC = 10;
        static constexpr int ReadATC = 11;
        static constexpr int NewGroup = 12;
        static constexpr int RestoreLayout = 13;
        static constexpr int HideToolBar = 14;
        static constexpr int ShowToolBar = 15;
        static constexpr int CenterWindow = 16;
        static constexpr int Help = 17;
        static constexpr int Feedback = 18;
        static constexpr int CheckForUpdates = 19;
    };

    // The bus of the process. It belongs to the main window once init() ran;
    // after that window is gone the next call makes a new, empty one.
    static AppMenuBar& instance();

    // Registers object->method() for the event; the same method of the same
    // object is kept once. A handler whose object has been destroyed is dropped.
    template <typename T>
    void add_event(int event, T* object, void (T::*method)())
    {
        static_assert(std::is_base_of_v<QObject, T>, "handlers are operations of QObjects");
        add_handler(event, Handler{object, handler_key(method), [object, method] { (object->*method)(); }});
    }

    // Removes the registration; throws std::invalid_argument when there is none.
    template <typename T>
    void remove_event(int event, T* object, void (T::*method)())
    {
        remove_handler(event, object, handler_key(method));
    }

    // Logs "app menu emit event <n>" and calls the event's handlers in the order
    // they were registered. A handler that throws ends the emission; the error
    // goes to the caller.
    void post(int event);

    // post() unless a dialog is registered as showing; then nothing, not even the log line.
    void _triggered(int event_type);

    // Attaches the bus to the window and builds its menus (once per window).
    void init(QMainWindow* window);

    // Sets every menu title and action text in the current language.
    void _retranslate_ui() override;

    QMenu* system_menu() const { return _system_menu; }
    QMenu* file_menu() const { return _file_menu; }
    QMenu* edit_menu() const { return _edit_menu; }
    QMenu* window_menu() const { return _window_menu; }
    QMenu* help_menu() const { return _help_menu; }

    // Where centring puts a window with this frame on a screen with this
    // available area: the frame's centre on the area's centre, then moved back
    // inside the area where it would stick out at the left or the top.
    static QPoint centered_position(const QRect& frame, const QRect& available);

    // Moves the window so, keeping its size.
    static void _centered_window(QWidget* window);

private:
    struct Handler {
        QPointer<QObject> object;
        std::string key;
        std::function<void()> call;
    };

    AppMenuBar();

    template <typename Method>
    static std::string handler_key(Method method)
    {
        std::string key(typeid(Method).name());
        char bytes[sizeof(Method)];
        std::memcpy(bytes, &method, sizeof(Method));
        key.append(bytes, sizeof(Method));
        return key;
    }

    void add_handler(int event, Handler handler);
    void remove_handler(int event, const QObject* object, const std::string& key);

    QAction* make_action(const QKeySequence& shortcut);
    QAction* guarded_action(int event, const QKeySequence& shortcut);
    QAction* direct_action(int event, const QKeySequence& shortcut);
    static void popup_look(QMenu* menu);

    void _init_system_menu(QMenuBar* menu_bar);
    void _init_file_menu(QMenuBar* menu_bar);
    void _init_edit_menu(QMenuBar* menu_bar);
    void _init_window_menu(QMenuBar* menu_bar);
    void _init_help_menu(QMenuBar* menu_bar);

    void _show_about();
    void _link_to_help();

    std::vector<std::pair<int, std::vector<Handler>>> _events;
    QPointer<QMainWindow> _window;

    QMenu* _system_menu = nullptr;
    QMenu* _file_menu = nullptr;
    QMenu* _edit_menu = nullptr;
    QMenu* _window_menu = nullptr;
    QMenu* _help_menu = nullptr;

    QAction* _about = nullptr;
    QAction* _personal_settings = nullptr;
    QAction* _import_files = nullptr;
    QAction* _export_xml = nullptr;
    QAction* _export_aaf = nullptr;
    QAction* _hide = nullptr;
    QAction* _exit = nullptr;
    QAction* _sync_settings = nullptr;
    QAction* _delete_files = nullptr;
    QAction* _copy_timecode = nullptr;
    QAction* _select_all_audio = nullptr;
    QAction* _select_all_video = nullptr;
    QAction* _select_all_aTC = nullptr;
    QAction* _read_audio_tc = nullptr;
    QAction* _new_group = nullptr;
    QAction* _restore_layout = nullptr;
    QAction* _hide_tool_bar = nullptr;
    QAction* _show_tool_bar = nullptr;
    QAction* _center_window = nullptr;
    QAction* _help = nullptr;
    QAction* _feed_back = nullptr;
    QAction* _check_for_updates = nullptr;
};

}  // namespace clavory
