// The event bus, the Linux menus, their actions by mouse and by shortcut, the
// dialog guard, the window shortcuts and window centring.

#include <QTimer>
#include <QDialog>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

#include "app.h"
#include "app_menu_bar.h"
#include "app_test_support.h"
#include "common/managers/dialog_manager.h"
#include "common/utils/url_opener.h"
#include "components/notices/toast_manager.h"
#include "avlist/import_file_chooser.h"
#include "main_window.h"
#include "uncaught_errors.h"

namespace {

using namespace clavory;
using Event = AppMenuBar::EventType;

// Records every event the bus hands it, in order.
class Recorder : public QObject {
public:
    // Each N makes a separate member function, so the bus can tell the handlers apart. The number
    // stored is the handler's N, not the event posted: on<100> registered for event 101 records
    // 100.
    template <int N>
    void on()
    {
        events.push_back(N);
    }
    void fail() { throw std::runtime_error("handler failed"); }

    // Registers on<N> for event N, for each number in the sequence, through a fold over the comma
    // operator.
    template <int... N>
    void listen(std::integer_sequence<int, N...>)
    {
        (AppMenuBar::instance().add_event(N, this, &Recorder::on<N>), ...);
    }

    // Grows until a test clears it, so a check sees everything posted since the last clear.
    std::vector<int> events;
};

// Registers a dialog for the life of the object, as a shown masked dialog does.
struct ShowingDialog {
    // No widget is passed, so the guard sees a dialog while nothing covers the main window and
    // clicks and keys still reach it.
    ShowingDialog() { DialogManager::instance().register_dialog("TestDialog", nullptr); }
    // Done in the destructor so that a test left early by a failed ASSERT does not leave the
    // shared manager believing a dialog is open.
    ~ShowingDialog() { DialogManager::instance().unregister("TestDialog"); }
};

// Joins an entry's text and its shortcut, as in "navigation_bar_file_import (Ctrl+I)", so that one
// list comparison covers texts, shortcuts, order and number of entries.
QStringList texts(const QMenu* menu)
{
    QStringList result;
    for (const QAction* action : menu->actions())
        result << action->text() + (action->shortcut().isEmpty() ? QString() : " (" + action->shortcut().toString() + ")");
    return result;
}

// The import the media panel starts on Ctrl+O and File > Import: cancelled at once.
class CancellingChooser : public ImportFileChooser {
public:
    std::optional<QStringList> choose_files(QWidget*, const QString&) override { return std::nullopt; }
};

// Drives a real main window together with the process-wide event bus. The bus outlives each test,
// but a recorder that has been destroyed is skipped, so earlier tests do not add to later counts.
class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In place before the window exists, so no import started from it can open a real file
        // dialog and block the test.
        ImportFileChooser::set_instance_for_tests(&chooser);
        window = std::make_unique<MainWindow>();
        window->activateWindow();
        // Shortcuts are delivered to the active window only; without this wait the key tests would
        // depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Covers events 0 to 19. An event with a higher number would go unrecorded, so the count
        // has to grow with the enum.
        recorder.listen(std::make_integer_sequence<int, 20>());
        // The window's own handlers answer some entries with a modal dialog (the
        // settings); this test only counts the events, so such a dialog is closed.
        QObject::connect(&close_modal, &QTimer::timeout, [] {
            // A modal dialog runs an event loop of its own inside the click or key press that
            // opened it. This timer still fires in that loop, and rejecting the dialog lets the
            // call return.
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialog->reject();
        });
        close_modal.start(50);
    }

    void TearDown() override { ImportFileChooser::set_instance_for_tests(nullptr); }

    AppMenuBar& bus() { return AppMenuBar::instance(); }

    // Clicks the entry in its open menu, as a user does.
    void click(QMenu* menu, QAction* action)
    {
        menu->popup(window->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // The position is in the menu's own coordinates, which is what actionGeometry gives.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        // Keeps processing events until the menu has closed, because an open popup would grab the
        // keys sent next.
        QTRY_VERIFY(!menu->isVisible());
        // The function bar answers the exports with a notice while nothing is
        // imported; the notice would take the next shortcut's keys.
        if (Toast* notice = ToastManager::instance().info_bar) notice->close();
    }

    // Declared before the window and so destroyed after it: the chooser outlives the window that
    // may use it.
    CancellingChooser chooser;
    std::unique_ptr<MainWindow> window;
    Recorder recorder;
    QTimer close_modal;
};

TEST_F(MenuBarTest, LinuxMenusHoldEveryEntryOnceInItsPlace)
{
    const QList<QAction*> bar = window->menuBar()->actions();
    // The entries are read by index from here on, so a wrong count must end the test.
    ASSERT_EQ(bar.size(), 5);
    EXPECT_FALSE(bar[0]->isVisible()) << "the empty System menu is hidden";
    EXPECT_TRUE(bus().system_menu()->actions().isEmpty());
    EXPECT_EQ(bar[2]->menu(), bus().edit_menu());

    const QStringList titles = {bar[1]->text(), bar[2]->text(), bar[3]->text(), bar[4]->text()};
    EXPECT_EQ(titles, QStringList({"navigation_bar_file", "navigation_bar_file_edit", "navigation_bar_file_window",
                                   "navigation_bar_file_help"}))
        << "no catalogue is installed: every text is its key";
    EXPECT_EQ(texts(bus().file_menu()),
              QStringList({"navigation_bar_file_import (Ctrl+I)", "navigation_bar_file_export_xml (Ctrl+Shift+X)",
                           "navigation_bar_file_export_aaf (Ctrl+Shift+A)", "navigation_bar_sync_setting (Ctrl+.)"}));
    EXPECT_EQ(texts(bus().edit_menu()),
              QStringList({"navigation_bar_file_edit_sync_set (Ctrl+S)", "navigation_bar_file_edit_delete (Del)",
                           "navigation_bar_file_edit_copy (Ctrl+Shift+C)", "navigation_bar_file_edit_all_audio",
                           "navigation_bar_file_edit_all_video", "navigation_bar_file_edit_all_atc",
                           "navigation_bar_file_edit_read_tc (Ctrl+R)", "navigation_bar_file_edit_group (Ctrl+G)"}));
    EXPECT_EQ(texts(bus().window_menu()),
              QStringList({"navigation_bar_file_window_defaut", "navigation_bar_file_window_hide (H)",
                           "navigation_bar_file_window_show (T)", "navigation_bar_file_window_position (C)"}));
    EXPECT_EQ(texts(bus().help_menu()), QStringList({"navigation_bar_file_help", "navigation_bar_file_help_feedback",
                                                     "navigation_bar_file_help_update", "navigation_bar_sync"}));
    // On Linux the window keeps the frame of the window manager instead of drawing its own.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
}

// Every entry that posts: by a click in its menu and by its shortcut, once each;
// the guarded ones post nothing while a dialog is showing.
TEST_F(MenuBarTest, EachEntryPostsItsEventOnceByMouseAndByShortcut)
{
    struct Case {
        const char* key;  // the entry's text key
        // The bus accessor is stored as a pointer to member and called per case, after the window
        // of this test has been made.
        QMenu* (AppMenuBar::*menu)() const;
        int event;
        QKeySequence shortcut;
        // Whether the entry must stay silent while a dialog is showing. In the table the entries
        // for copying, selecting, layout, the tool bar and help are not held back.
        bool guarded;
    };
    // An empty QKeySequence means the entry has no shortcut; the loop then checks the mouse only.
    const Case cases[] = {
        {"navigation_bar_file_import", &AppMenuBar::file_menu, Event::Import, QKeySequence("Ctrl+I"), true},
        {"navigation_bar_file_export_xml", &AppMenuBar::file_menu, Event::ExportXML, QKeySequence("Ctrl+Shift+X"), true},
        {"navigation_bar_file_export_aaf", &AppMenuBar::file_menu, Event::ExportAAF, QKeySequence("Ctrl+Shift+A"), true},
        {"navigation_bar_sync_setting", &AppMenuBar::file_menu, Event::SystemSettings, QKeySequence("Ctrl+."), true},
        {"navigation_bar_file_edit_sync_set", &AppMenuBar::edit_menu, Event::SyncSettings, QKeySequence("Ctrl+S"), true},
        {"navigation_bar_file_edit_delete", &AppMenuBar::edit_menu, Event::DeleteFiles, QKeySequence(Qt::Key_Delete), true},
        {"navigation_bar_file_edit_copy", &AppMenuBar::edit_menu, Event::CopyTimecode, QKeySequence("Ctrl+Shift+C"), false},
        {"navigation_bar_file_edit_all_audio", &AppMenuBar::edit_menu, Event::SelectAllAudio, {}, false},
        {"navigation_bar_file_edit_all_video", &AppMenuBar::edit_menu, Event::SelectAllVideo, {}, false},
        {"navigation_bar_file_edit_all_atc", &AppMenuBar::edit_menu, Event::SelectAllATC, {}, false},
        {"navigation_bar_file_edit_read_tc", &AppMenuBar::edit_menu, Event::ReadATC, QKeySequence("Ctrl+R"), true},
        {"navigation_bar_file_edit_group", &AppMenuBar::edit_menu, Event::NewGroup, QKeySequence("Ctrl+G"), true},
        {"navigation_bar_file_window_defaut", &AppMenuBar::window_menu, Event::RestoreLayout, {}, false},
        {"navigation_bar_file_window_hide", &AppMenuBar::window_menu, Event::HideToolBar, QKeySequence("H"), false},
        {"navigation_bar_file_window_show", &AppMenuBar::window_menu, Event::ShowToolBar, QKeySequence("T"), false},
        {"navigation_bar_file_help_feedback", &AppMenuBar::help_menu, Event::Feedback, {}, false},
        {"navigation_bar_file_help_update", &AppMenuBar::help_menu, Event::CheckForUpdates, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QMenu* menu = (bus().*c.menu)();
        QAction* action = nullptr;
        for (QAction* candidate : menu->actions())
            if (candidate->text() == QLatin1String(c.key)) action = candidate;
        // A misspelt key ends the test here instead of leading to a null action below.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), c.shortcut);

        // Cleared before each way of triggering, so that an event posted twice shows up as two
        // entries and fails.
        recorder.events.clear();
        click(menu, action);
        EXPECT_EQ(recorder.events, std::vector<int>{c.event}) << "by mouse";
        if (!c.shortcut.isEmpty()) {
            recorder.events.clear();
            QTest::keySequence(window.get(), c.shortcut);
            EXPECT_EQ(recorder.events, std::vector<int>{c.event}) << "by shortcut";
        }

        // Lives to the end of this pass of the loop, so the next case starts without a dialog
        // again.
        ShowingDialog dialog;
        recorder.events.clear();
        click(menu, action);
        if (!c.shortcut.isEmpty()) QTest::keySequence(window.get(), c.shortcut);
        // A guarded entry leaves the list empty. Others post once for the click and once more for
        // a shortcut: copying a timecode gives its event twice, selecting all audio once. The
        // vector needs parentheses for count and value; braces would make a list of two elements.
        const std::vector<int> expected =
            c.guarded ? std::vector<int>{} : std::vector<int>(c.shortcut.isEmpty() ? 1 : 2, c.event);
        EXPECT_EQ(recorder.events, expected) << "under a dialog";
    }
}

TEST_F(MenuBarTest, EntriesThatActThemselvesPostNothing)
{
    QStringList opened;
    // Takes the place of the real opener, so no browser starts; returning true reports the address
    // as opened.
    const UrlOpener before = set_url_opener([&opened](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    QAction* help = bus().help_menu()->actions().at(0);
    click(bus().help_menu(), help);
    // Restored before the checks, since a failed ASSERT leaves the test at once and the opener
    // refers to a local list.
    set_url_opener(before);
    ASSERT_EQ(opened.size(), 1);
    // Only the scheme and the end of the path are checked, which leaves the host free to vary.
    EXPECT_TRUE(opened[0].startsWith("https://")) << opened[0].toStdString();
    EXPECT_TRUE(opened[0].endsWith("/support/helpcenter")) << opened[0].toStdString();

    window->resize(200, 100);
    // Moves the window away from the centre first; otherwise the key could do nothing and the
    // check might still pass.
    window->move(0, 0);
    QTest::keyClick(window.get(), Qt::Key_C);
    // The available area leaves out panels and docks, so the centre can differ from that of the
    // whole screen.
    const QRect available = window->screen()->availableGeometry();
    // The media panel makes the window wider than the test screen: then its left edge stays on screen.
    const QRect frame = window->frameGeometry();
    EXPECT_EQ(frame.center().y(), available.center().y()) << "C centres the window";
    if (frame.width() <= available.width()) {
        EXPECT_EQ(frame.center().x(), available.center().x()) << "C centres the window";
    } else {
        EXPECT_EQ(frame.left(), available.left()) << "a window wider than the screen keeps its left edge on it";
    }
    // Nothing was cleared since the set-up, so this covers both the help entry and the centring
    // key.
    EXPECT_TRUE(recorder.events.empty());
}

// These keys request their action through signals of App, not through the event bus, so a signal
// spy counts them instead of the recorder.
TEST_F(MenuBarTest, WindowShortcutsRequestOnceAndThoseThatChangeClipsWaitForDialogs)
{
    App* app = window->app();
    struct Case {
        QKeySequence key;
        void (App::*request)();
        // Guarded are the two requests that would alter the clip list, import and removal;
        // playback, stepping and selecting go on under a dialog.
        bool guarded;
    };
    const Case cases[] = {
        {QKeySequence("Space"), &App::play_pause_requested, false},
        {QKeySequence("F"), &App::play_pause_requested, false},
        {QKeySequence("Left"), &App::prev_frame_requested, false},
        {QKeySequence("Right"), &App::next_frame_requested, false},
        {QKeySequence("Ctrl+O"), &App::import_requested, true},
        {QKeySequence("Ctrl+A"), &App::select_all_requested, false},
        {QKeySequence("Backspace"), &App::remove_requested, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        // Created anew for each case, before the first key press, so its count starts at 0.
        QSignalSpy spy(app, c.request);
        QTest::keySequence(window.get(), c.key);
        EXPECT_EQ(spy.count(), 1);
        ShowingDialog dialog;
        QTest::keySequence(window.get(), c.key);
        // The count runs on from the first press: a guarded request stays at 1, while an unguarded
        // one reaches 2.
        EXPECT_EQ(spy.count(), c.guarded ? 1 : 2);
    }
    // Delete is bound once, by the Edit menu: one press, one removal request.
    QSignalSpy removals(app, &App::remove_requested);
    recorder.events.clear();
    QTest::keyClick(window.get(), Qt::Key_Delete);
    // The key must arrive as the DeleteFiles event alone. Were the window to bind Delete as well,
    // Qt would treat the shortcut as ambiguous; Backspace is the window's own key for a removal
    // request.
    EXPECT_EQ(removals.count(), 0);
    EXPECT_EQ(recorder.events, std::vector<int>{Event::DeleteFiles});
}

// Works on the bus without a window. The numbers from 100 up lie outside the range the fixture's
// recorders listen to.
TEST(EventBus, RegistrationEmissionAndRemoval)
{
    AppMenuBar& bus = AppMenuBar::instance();
    EXPECT_EQ(&bus, &AppMenuBar::instance());
    Recorder first;
    Recorder second;
    bus.add_event(100, &first, &Recorder::on<100>);
    bus.add_event(100, &first, &Recorder::on<100>);  // the same handler again: kept once
    bus.add_event(100, &second, &Recorder::on<100>);
    bus.add_event(101, &first, &Recorder::on<100>);  // one handler, two events
    bus.post(100);
    bus.post(101);
    bus.post(102);  // no handler: only the log line
    // One entry comes from post(100), since the repeated registration was dropped, and one from
    // post(101), where on<100> ran and stored its own number.
    EXPECT_EQ(first.events, (std::vector<int>{100, 100}));
    EXPECT_EQ(second.events, std::vector<int>{100});

    // A removal has to match event, object and method together. The object is registered for event
    // 100, but with another method, so this is refused and the registration stays.
    EXPECT_THROW(bus.remove_event(100, &second, &Recorder::on<101>), std::invalid_argument);
    bus.remove_event(100, &second, &Recorder::on<100>);
    // The handler went with the call above, so removing it again is an error and not a silent
    // success.
    EXPECT_THROW(bus.remove_event(100, &second, &Recorder::on<100>), std::invalid_argument);
    bus.post(100);
    // Still the single entry from the first post(100): the removed handler was not called by the
    // second.
    EXPECT_EQ(second.events, std::vector<int>{100});

    {
        // Destroyed at the end of this block without being removed, as happens when a widget goes
        // away while still registered.
        Recorder gone;
        bus.add_event(103, &gone, &Recorder::on<103>);
    }
    EXPECT_NO_THROW(bus.post(103)) << "a destroyed handler's object is skipped";
}

TEST(EventBus, AFailingHandlerEndsItsEmissionAndTheNextOneRunsAgain)
{
    AppMenuBar& bus = AppMenuBar::instance();
    Recorder failing;
    Recorder after;
    // Handlers run in the order they were added, so the failing one has to come first for the test
    // to show that the next is not reached.
    bus.add_event(110, &failing, &Recorder::fail);
    bus.add_event(110, &after, &Recorder::on<110>);
    // The bus does not swallow the error; it passes through post() to the caller.
    EXPECT_THROW(bus.post(110), std::runtime_error);
    EXPECT_TRUE(after.events.empty());

    // From a menu action the error reaches the handler of uncaught errors once.
    int handled = 0;
    // Counts the errors instead of reporting them. The lambda refers to a local variable, so the
    // earlier reporter has to be put back before the test ends.
    const CrashReporter before = set_crash_reporter([&handled](const std::exception_ptr&) { ++handled; });
    run_guarded([&bus] { bus.post(110); });
    // The second run shows that a failed emission leaves the bus usable: the event is delivered
    // again and fails again, which makes two reports in all.
    run_guarded([&bus] { bus.post(110); });
    set_crash_reporter(before);
    EXPECT_EQ(handled, 2);
}

// Tests the position as plain arithmetic on rectangles, so screens the test machine does not have
// can be covered too.
TEST(WindowCentring, CentresOnTheAvailableAreaAndStaysOnIt)
{
    struct Case {
        QRect frame;
        QRect available;
        QPoint expected;
    };
    // Only the frame's size counts, not where it stands. For 1440 x 900 in 1920 x 1040 the margins
    // are 480 / 2 = 240 and 140 / 2 = 70. Centres are whole pixels: on the left screen x runs from
    // -1920 to -1, the centre is -1921 / 2 = -960 after truncation, and -960 - 719 gives -1679
    // rather than -1680. A frame that does not fit is held at the left and top edges of the
    // available area.
    const Case cases[] = {
        {{0, 0, 1440, 900}, {0, 0, 1920, 1040}, {240, 70}},
        {{500, 300, 1441, 901}, {0, 0, 1920, 1040}, {239, 69}},
        {{0, 0, 1440, 900}, {0, 0, 1366, 728}, {0, 0}},           // larger than the screen
        {{0, 0, 1440, 900}, {0, 40, 1366, 728}, {0, 40}},         // below a top panel
        {{0, 0, 1440, 900}, {-1920, 0, 1920, 1040}, {-1679, 70}},  // a screen left of the primary one (integer centres)
        {{0, 0, 800, 600}, {1920, -1080, 1920, 1080}, {2480, -839}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppMenuBar::centered_position(c.frame, c.available), c.expected)
            << c.available.x() << "," << c.available.y();
}

}  // namespace

// Without a catalogue the menu texts stay equal to their keys, and the tests above find and
// compare the entries by those keys.
CLAVORY_APP_TEST_MAIN_WITHOUT_CATALOGUE()
