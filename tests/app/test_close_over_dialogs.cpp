// Ending the program while masked dialogs show over its window, with the clip
// information window open (put aside by a dialog, or handed on from one to the
// next): the whole program as main() runs it, on the X display, in a process
// of its own. The test side ends it as a user or the system does, by the
// window manager's close request or by SIGTERM; the process must end with
// status 0 and leave no crash dump, and a sanitizer build reports any use of
// what the window's end has already destroyed.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstring>
#include <functional>

#include "app.h"
#include "avlist/av_list.h"
#include "avlist/av_list_manager.h"
#include "avlist/info_dialog.h"
#include "avlist/offset_dialog.h"
#include "common/i18n_extensions.h"
#include "common/managers/dialog_manager.h"
#include "common/vantor_wrapper.h"
#include "components/hovered_icon_button.h"
#include "export/export_aaf_dialog.h"
#include "export/export_folder_chooser.h"
#include "export/export_progress_dialog.h"
#include "export/functions_widget.h"
#include "main_window.h"
#include "media_fixtures.h"
#include "program_process.h"
#include "settings/settings_dialog.h"
#include "settings/sync_settings_page.h"
#include "x_server.h"

namespace {

using namespace clavory;

// ------------------------------------------------------------ the program side

// Set when this binary runs as the program: what to show over the window, the
// clip to import and the folder an export writes to.
struct Probe {
    bool active = false;
    QString scene;
    QString clip;
    QString export_folder;
};

Probe& probe()
{
    static Probe p;
    return p;
}

// Chooses the media list's context-menu entry `key` (a translation key) as a
// user does with the keyboard, once the menu shows.
void choose_from_menu(AVList* list, const char* key)
{
    QTimer::singleShot(0, list, [key] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) {
            if (action->text() != I18nMixin::translate(key)) continue;
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
        menu->close();
    });
    list->show_context_menu(QPoint(10, 10));
}

// Walks the program to its scene one step a tick, so that every dialog's modal
// loop keeps it going; says "ready" once the scene shows.
class Director : public QObject {
public:
    Director() : QObject(qApp)
    {
        connect(&_tick, &QTimer::timeout, this, &Director::step);
        _tick.start(50);
    }

private:
    // Runs `action` from the event loop, outside this tick: it may run a modal loop.
    void later(std::function<void()> action)
    {
        _busy = true;
        QTimer::singleShot(0, this, [this, action = std::move(action)] {
            _busy = false;
            action();
        });
    }

    void step()
    {
        if (_busy || _done) return;
        MainWindow* window = app_tests::program_main_window();
        if (!window || !window->isVisible()) return;
        auto* panel = qobject_cast<AVListManager*>(window->app()->avlist);
        auto* bar = window->findChild<FunctionsWidget*>();
        if (!panel || !bar) return;
        AVList* list = panel->avlist;
        VantorWrapper& bridge = VantorWrapper::instance();
        const QString& scene = probe().scene;
        switch (_stage) {
        case 0:
            connect(&bridge, &VantorWrapper::import_finished, this, [this] { _imported = true; });
            bridge.import_files({probe().clip});
            _stage = 1;
            return;
        case 1:
            if (!_imported || list->list_widget->model()->rowCount() < 1) return;
            list->list_widget->selectionModel()->select(list->list_widget->model()->index(0, 0),
                                                        QItemSelectionModel::ClearAndSelect);
            later([list] { choose_from_menu(list, "files_edit_show_info"); });
            _stage = 2;
            return;
        case 2:
            if (!InfoDialog::instance() || !InfoDialog::instance()->isVisible()) return;
            _stage = 3;
            if (scene == "data-folder box") return;
            if (scene == "offset dialog") {
                later([list] { choose_from_menu(list, "files_edit_set_offset"); });
                return;
            }
            if (scene == "export progress") {
                bar->smart_sync_button->click();
                return;
            }
            later([bar] { bar->open_settings_button->click(); });
            return;
        case 3:
            if (scene == "data-folder box") return ready(DialogManager::instance().is_showing("MessageBox"));
            if (scene == "offset dialog") return ready(window->findChild<OffsetDialog*>() != nullptr);
            if (scene == "export progress") {
                if (bridge.state() != SyncState::Synced) return;
                ExportFolderChooser::set_for_tests([](QWidget*, const QString&) { return probe().export_folder; });
                later([bar] { bar->export_aaf_button->click(); });
                _stage = 4;
                return;
            }
            if (auto* settings = window->findChild<SettingsDialog*>(); settings && settings->isVisible()) {
                if (scene == "settings dialog") return ready(true);
                // The save fails: the settings file's place is taken by a folder.
                later([settings] { settings->sync_settings->done_button->click(); });
                _stage = 4;
            }
            return;
        case 4:
            if (scene == "failed-save box") return ready(DialogManager::instance().is_showing("MessageBox"));
            if (auto* form = window->findChild<ExportAAFDialog*>(); form && form->isVisible()) {
                if (ExportProgressDialog* progress = form->progress_dialog())
                    return ready(progress->isVisible() && (progress->progress() == 100 || progress->has_failed()));
                if (form->directory().isEmpty()) form->target().select_folder_button->click();
                form->target().file_name_input->setText(QStringLiteral("day"));
                later([form] { form->export_btn->click(); });
            }
            return;
        default:
            return;
        }
    }

    void ready(bool shown)
    {
        if (!shown) return;
        _done = true;
        app_tests::say(InfoDialog::instance() ? "ready with the information window"
                                              : "ready without the information window");
    }

    QTimer _tick;
    int _stage = 0;
    bool _imported = false;
    bool _busy = false;
    bool _done = false;
};

void start_probe()
{
    if (probe().active) new Director;
}
Q_COREAPP_STARTUP_FUNCTION(start_probe)

// ------------------------------------------------------------ the test side

// Other programs share the display: a window of theirs may go between the walk's
// listing and its question about it, and the error for it would end this whole
// process through Xlib's default handler. While a trap lives, the errors of its
// connection are passed over (the call that met one answers that it failed); any
// other connection's go on to the handler that was there before.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : _display(display)
    {
        XSync(_display, False);
        _trap = this;
        _previous = XSetErrorHandler(&XErrorTrap::handle);
    }
    ~XErrorTrap()
    {
        XSync(_display, False);  // the errors of every request made meanwhile
        XSetErrorHandler(_previous);
        _trap = nullptr;
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

private:
    static int handle(Display* display, XErrorEvent* error)
    {
        if (_trap && display == _trap->_display) return 0;
        return _previous ? _previous(display, error) : 0;
    }

    static inline XErrorTrap* _trap = nullptr;
    static inline XErrorHandler _previous = nullptr;
    Display* _display;
};

// The top-level X window of process `pid` titled `title`, or 0. A window that
// goes during the walk is not the one sought.
Window find_window(Display* display, Window under, qint64 pid, const char* title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &value) == Success &&
            value && items == 1 && *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid)) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name && std::strcmp(name, title) == 0) found = children[i];
            if (name) XFree(name);
        }
        if (value) XFree(value);
    }
    if (children) XFree(children);
    return found;
}

// What a window manager sends when the user presses the title bar's close button.
bool send_close_request(qint64 pid)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window window = 0;
    {
        const XErrorTrap trap(display);
        window = find_window(display, DefaultRootWindow(display), pid, "Clavory");
        if (window) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
        }
    }
    XCloseDisplay(display);
    return window != 0;
}

QStringList crash_dumps(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.dmp")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

TEST(CloseOverDialogs, TheProgramEndsWithStatusZeroWhateverShowsOverTheWindow)
{
    if (!fixtures::haveProgram("ffmpeg")) GTEST_SKIP() << "needs ffmpeg";
    if (const std::string missing = x_server::missing(); !missing.empty()) GTEST_SKIP() << missing;
    QTemporaryDir media;
    const QString clip = media.filePath("A001_C001.mov");
    ASSERT_TRUE(fixtures::makeCameraClip(clip.toStdString(), "10:00:00:00"));

    const char* scenes[] = {"failed-save box", "data-folder box", "offset dialog", "settings dialog",
                            "export progress"};
    enum class End { WindowManagerClose, Terminate };
    for (const char* scene : scenes) {
        for (const End end : {End::WindowManagerClose, End::Terminate}) {
            SCOPED_TRACE(std::string(scene) + (end == End::Terminate ? ", SIGTERM" : ", the close button"));
            QTemporaryDir home;
            const QString data = home.filePath(".local/share");
            ASSERT_TRUE(QDir().mkpath(data));
            QProcessEnvironment env = app_tests::program_environment(home.path(), "xcb");
            if (std::strcmp(scene, "failed-save box") == 0) {
                ASSERT_TRUE(QDir().mkpath(data + "/sync_settings.json"));
            } else if (std::strcmp(scene, "data-folder box") == 0) {
                QFile blocker(home.filePath("data"));
                ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
                env.insert("XDG_DATA_HOME", home.filePath("data"));
            }
            const QString exports = home.filePath("exports");
            ASSERT_TRUE(QDir().mkpath(exports));

            QProcess program;
            program.setProcessEnvironment(env);
            program.setWorkingDirectory(home.path());
            app_tests::start_program(program, "--program-over-dialogs", {QString::fromLatin1(scene), clip, exports});
            ASSERT_TRUE(program.waitForStarted(30000));

            const QByteArray output = app_tests::output_until(program, "probe: ready");
            ASSERT_TRUE(output.contains("probe: ready with the information window"))
                << output.toStdString() << program.readAllStandardError().toStdString();

            if (end == End::Terminate)
                ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
            else
                ASSERT_TRUE(send_close_request(program.processId())) << "no window titled Clavory";
            const bool ended = program.waitForFinished(30000);
            const QByteArray errors = program.readAllStandardError();
            if (!ended) program.kill(), program.waitForFinished(10000);
            ASSERT_TRUE(ended) << "still running 30 s after the request";
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
            EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();
            EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
            const QStringList dumps = crash_dumps(home.path());
            EXPECT_TRUE(dumps.isEmpty()) << dumps.join(' ').toStdString();
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // As the program: `<binary> --program-over-dialogs <scene> <clip> <export folder>`.
    return app_tests::program_or_tests_main(argc, argv, "--program-over-dialogs", 3, [](char** arguments) {
        probe().active = true;
        probe().scene = QString::fromLocal8Bit(arguments[0]);
        probe().clip = QString::fromLocal8Bit(arguments[1]);
        probe().export_folder = QString::fromLocal8Bit(arguments[2]);
    });
}
