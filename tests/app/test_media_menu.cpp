// The clip views' right-click menu and clip actions against the real library:
// each entry reaches the library and comes back to the rows; the menu's own
// rows highlight themselves; the clip information window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <functional>

#include "app_test_support.h"
#include "avlist/group_action_widget.h"
#include "avlist/info_dialog.h"
#include "avlist/offset_dialog.h"
#include "avlist/remove_action_widget.h"
#include "avlist/seconds_double_spin_box.h"
#include "common/managers/dialog_manager.h"
#include "common/vantor_wrapper.h"
#include "dialog_test_host.h"
#include "media_fixtures.h"
#include "media_test_host.h"

using namespace clavory;

namespace {

// Upper bound for the wait on import_finished. The wait returns as soon as the signal arrives, so
// the two minutes are spent only when an import never finishes.
constexpr int kWaitMs = 120000;

QString q(const std::string& text) { return QString::fromStdString(text); }

// Two movies that ffmpeg makes in a temporary directory. The constructor stops at the first thing
// that fails, so paths holds 0, 1 or 2 entries, and only a size of 2 means that both clips exist.
// SetUp tests for exactly that.
struct Clips {
    fixtures::TempDir dir;
    QStringList paths;
    Clips()
    {
        if (!fixtures::haveProgram("ffmpeg")) return;
        for (const char* name : {"a.mov", "b.mov"}) {
            const QString path = q(dir.file(name));
            if (!app_tests::make_movie(path, "10:00:00:00")) return;
            paths.append(path);
        }
    }
};

Clips& clips()
{
    // Built on the first call and kept until the process ends, so the encoding runs once for the
    // suite and the directory outlives every test that imports from it.
    static Clips made;
    return made;
}

// Searches one menu level only: an entry matches by its own text or by the title of its submenu.
// Gives null when nothing matches, and callers use the result directly, so the text must be the
// caption in the language in force.
QAction* action_named(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text || (action->menu() && action->menu()->title() == text)) return action;
    }
    return nullptr;
}

// Runs the view's context menu; `act` gets the open menu once it shows.
void with_menu(app_tests::TestView& view, const std::function<void(QMenu*)>& act)
{
    bool ran = false;
    // Queued before the menu opens, because show_context_menu is expected to stay in the menu's
    // event loop until it closes. The timer fires inside that loop, which is the only chance to
    // reach the open menu.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A fatal assertion in a lambda leaves only the lambda. ran then stays false, and the
        // check after show_context_menu reports it as well.
        ASSERT_NE(menu, nullptr);
        ran = true;
        act(menu);
        // Triggering an action from code does not close its menu, so without this the menu would
        // stay open and its loop would go on.
        if (menu->isVisible()) menu->close();
    });
    view.show_context_menu(QPoint(10, 10));
    EXPECT_TRUE(ran);
}

// Each test starts with both clips imported into the library behind sdk() and both rows selected.
// A command goes from the view to the bridge, the bridge's signals go back to the view through the
// connections made here, and the tests then read the rows. The library outlives a test, so
// TearDown empties it.
class ClipActions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app_tests::use_language(LanguageManager::Language::English); }

    void SetUp() override
    {
        // Skipping leaves SetUp here, but TearDown still runs, with window null.
        if (clips().paths.size() != 2) GTEST_SKIP() << "ffmpeg is not on PATH";
        window = app_tests::make_main_window();
        view = new app_tests::TestView;
        window->setLayout(new QVBoxLayout);
        window->layout()->addWidget(view);
        auto& bridge = sdk();
        // The view is the context object of this and the following connections, so they end when
        // it is destroyed. The bridge lives on into the next test and must not call a view that is
        // gone.
        QObject::connect(&bridge, &VantorWrapper::imported, view,
                         [this](const QList<MediaFileInfoPtr>& records) { view->import_records(records); });
        QObject::connect(&bridge, &VantorWrapper::file_removed, view,
                         [this](const QStringList& paths) { view->remove_paths(paths); });
        // Both signals carry nothing but the paths, so one handler serves them. group_id_set needs
        // its own connection because it also passes the number, which is dropped here.
        for (auto signal : {&VantorWrapper::new_group_created, &VantorWrapper::group_off}) {
            QObject::connect(&bridge, signal, view, [this](const QStringList& paths) { view->on_group_changed(paths); });
        }
        QObject::connect(&bridge, &VantorWrapper::group_id_set, view,
                         [this](const QStringList& paths, int) { view->on_group_changed(paths); });
        QObject::connect(&bridge, &VantorWrapper::offset_changed, view,
                         [this](const QStringList& paths, int ms, int type) { view->on_offset_changed(paths, ms, type); });
        // The spy must exist before the import starts. wait() counts only a signal that arrives
        // while it waits, so the import has to finish after import_files has returned.
        QSignalSpy finished(&bridge, &VantorWrapper::import_finished);
        bridge.import_files(clips().paths);
        ASSERT_TRUE(finished.wait(kWaitMs));
        // Fixes the order the tests rely on: item(0) is a.mov and item(1) is b.mov.
        ASSERT_EQ(view->paths(), clips().paths);
        for (int i = 0; i < 2; ++i) {
            // The group box is a layout, and adding it to a holder's layout gives its widgets a
            // parent. The holder belongs to the view and goes with it.
            QWidget* holder = new QWidget(view);
            (new QVBoxLayout(holder))->addLayout(view->item(i)->group_box());
            view->selection.append(view->item(i));
        }
    }

    void TearDown() override
    {
        // Null after a skipped SetUp; there is nothing to undo then.
        if (!window) return;
        // Comes before the window goes, while the view is still connected. Records left behind
        // would carry their groups and offsets into the next test.
        sdk().remove_files(sdk().media_infos().keys());
        window.reset();
        app_tests::flush_deletions();
    }

    // Reads the record the row holds instead of looking it up in the library, so a check on it
    // shows that the change has come back to the row.
    const MediaFileInfo& record(int i) const { return *view->item(i)->media_info(); }

    std::unique_ptr<QWidget> window;
    app_tests::TestView* view = nullptr;
};

}  // namespace

TEST_F(ClipActions, GroupAndSourceEntriesReachTheLibraryAndComeBack)
{
    with_menu(*view, [](QMenu* menu) {
        // The first entry is a widget action whose label counts the selection, so its text is read
        // from the widget and not from the action.
        EXPECT_EQ(qobject_cast<QLabel*>(static_cast<QWidgetAction*>(menu->actions().front())->defaultWidget())->text(),
                  "2 File(s) selected");
        action_named(action_named(menu, "Set Sync Group")->menu(), "Create new Sync Group")->trigger();
    });
    // Checked right after the menu has closed, with no further wait, so the library's answer must
    // have reached the rows by then. A positive groupID means grouped; 0 or less means no group
    // and a hidden label.
    EXPECT_GT(record(0).groupID, 0);
    EXPECT_EQ(record(0).groupID, record(1).groupID);
    EXPECT_FALSE(view->item(0)->group->isHidden());
    EXPECT_EQ(view->item(0)->group->text(), QString::number(record(0).groupID));

    with_menu(*view, [](QMenu* menu) { action_named(action_named(menu, "Set Sync Group")->menu(), "Off")->trigger(); });
    EXPECT_LE(record(0).groupID, 0);
    EXPECT_TRUE(view->item(0)->group->isHidden());

    // Each group row passes its own number.
    view->selection = {view->item(1)};
    with_menu(*view, [](QMenu* menu) {
        QMenu* groups = action_named(menu, "Set Sync Group")->menu();
        int rows = 0;
        for (QAction* action : groups->actions()) {
            // The submenu mixes plain entries such as "Off" with the numbered rows, so only
            // actions that hold a GroupActionWidget count. The third is triggered and must give
            // group 3, and the loop runs on to find all 8.
            auto* widget_action = qobject_cast<QWidgetAction*>(action);
            if (!widget_action || !qobject_cast<GroupActionWidget*>(widget_action->defaultWidget())) continue;
            if (++rows == 3) action->trigger();
        }
        EXPECT_EQ(rows, 8);
    });
    EXPECT_EQ(record(1).groupID, 3);
    EXPECT_EQ(view->item(1)->group->text(), "3");
    EXPECT_LE(record(0).groupID, 0);

    view->selection = {view->item(0), view->item(1)};
    for (const bool audio : {false, true}) {
        with_menu(*view, [audio](QMenu* menu) {
            action_named(action_named(menu, "Set Sync Source")->menu(), audio ? "Audio Timecode" : "File Timecode")
                ->trigger();
        });
        EXPECT_EQ(record(0).isPreferenceAudioTC, audio);
        EXPECT_EQ(record(1).isPreferenceAudioTC, audio);
    }
    EXPECT_TRUE(view->findChildren<QMenu*>().isEmpty()) << "menus of earlier right clicks are freed";
}

TEST_F(ClipActions, OffsetThroughTheMenuReachesTheLibraryAndTheRows)
{
    // Kept because the callback calls create_new_sync_group while the dialog is open, and the
    // group must be the same afterwards.
    const int group_before = record(0).groupID;
    with_menu(*view, [this](QMenu* menu) {
        // Queued before "Set Offset" is triggered, so that it runs from the event loop once the
        // dialog is up. It must have run before with_menu returns, since the checks below read its
        // results.
        QTimer::singleShot(0, [this] {
            auto* dialog = window->findChild<OffsetDialog*>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(DialogManager::instance().is_showing("OffsetDialog"));
            // Removal and group commands do nothing under the open dialog.
            view->remove_files();
            view->create_new_sync_group();
            dialog->seconds_box->setValue(1.04);
            for (auto* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == "Set") button->click();
            }
        });
        action_named(menu, "Set Offset")->trigger();
    });
    ASSERT_EQ(view->paths().size(), 2);
    EXPECT_EQ(record(0).groupID, group_before);
    EXPECT_EQ(record(0).offsetTime, 1040);
    EXPECT_EQ(record(1).offsetTime, 1040);
    EXPECT_EQ(view->item(0)->offset_label()->text(), "+1.04 Seconds");
    // At 25 fps, 1.04 s is 26 frames, one second and one frame, so the start of 10:00:00:00 moves
    // to 10:00:01:01.
    EXPECT_EQ(view->item(0)->file_tc_content(), "10:00:01:01(25.00fps)");
    // One relay for the whole selection, with both paths in it, not one per row.
    ASSERT_EQ(view->relayed.size(), 1u);
    EXPECT_EQ(view->relayed[0].first, clips().paths);
    EXPECT_EQ(view->relayed[0].second.msecs, 1040);
    EXPECT_EQ(view->relayed[0].second.type, OffsetType::Seconds);
}

TEST_F(ClipActions, RemoveAndTheEmptySelection)
{
    QSignalSpy groups(&sdk(), &VantorWrapper::new_group_created);
    QSignalSpy removed(&sdk(), &VantorWrapper::file_removed);
    view->selection.clear();
    with_menu(*view, [](QMenu* menu) {
        EXPECT_EQ(qobject_cast<QLabel*>(static_cast<QWidgetAction*>(menu->actions().front())->defaultWidget())->text(),
                  "0 File(s) selected");
        // Entries stay enabled with nothing selected; it is the commands themselves that do
        // nothing. The header and the separators are left out of the check.
        for (QAction* action : menu->actions()) {
            if (action != menu->actions().front() && !action->isSeparator()) EXPECT_TRUE(action->isEnabled());
        }
        action_named(action_named(menu, "Set Sync Group")->menu(), "Create new Sync Group")->trigger();
    });
    EXPECT_EQ(groups.count(), 0);
    view->show_offset_dialog();
    view->show_info();
    EXPECT_EQ(window->findChild<OffsetDialog*>(), nullptr);
    EXPECT_EQ(InfoDialog::instance(), nullptr);
    // Removal differs from the other commands: with an empty selection it still goes to the
    // bridge, which answers once with an empty list.
    view->remove_files();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_TRUE(removed.at(0).at(0).toStringList().isEmpty());

    view->selection = {view->item(1)};
    with_menu(*view, [this](QMenu* menu) {
        // Read inside the callback, while the menu that holds this action is open.
        auto* remove = static_cast<QWidgetAction*>(view->remove_action.data());
        ASSERT_NE(remove, nullptr);
        EXPECT_TRUE(menu->actions().contains(remove));
        remove->trigger();
    });
    EXPECT_EQ(view->paths(), QStringList({clips().paths[0]}));
    EXPECT_FALSE(sdk().media_infos().contains(clips().paths[1]));
}

TEST_F(ClipActions, CustomRowsHighlightThemselves)
{
    with_menu(*view, [this](QMenu* menu) {
        auto* remove = static_cast<RemoveActionWidget*>(view->remove_action->defaultWidget());
        QAction* import = action_named(menu, "Import Files");
        // Called directly in place of moving the mouse. One row at most is lit, so each call must
        // also clear the row lit before it.
        view->on_menu_hovered(view->remove_action);
        // isVisibleTo asks whether the icon would show if its row did, so the answer does not
        // depend on the row being on screen.
        EXPECT_TRUE(remove->icon_label->isVisibleTo(remove));
        EXPECT_TRUE(remove->styleSheet().contains("rgba(255, 191, 0, 0.5)"));
        EXPECT_EQ(remove->graphicsEffect(), nullptr);
        QAction* third = view->_group_actions.at(2);
        view->on_menu_hovered(third);
        EXPECT_FALSE(remove->icon_label->isVisibleTo(remove));
        for (int i = 0; i < view->_group_actions.size(); ++i) {
            auto* row = view->_group_actions[i]->defaultWidget();
            EXPECT_EQ(row->styleSheet().contains("rgba(255, 191, 0, 0.5)"), i == 2);
        }
        // A plain entry has no row widget to light, so hovering it must put every custom row back
        // to the empty style rule. Qt style sheets write the :: of a namespace as --.
        view->on_menu_hovered(import);
        for (const auto& action : view->_group_actions) {
            EXPECT_EQ(action->defaultWidget()->styleSheet(), "clavory--CustomActionWidget {}");
        }
        EXPECT_EQ(remove->styleSheet(), "clavory--CustomActionWidget {}");
    });
    // The pressed look: half opacity while the left button is held, once.
    RemoveActionWidget row(QStringLiteral("Remove Files"));
    row.set_opacity(0.5);
    // A repeated call must leave one effect at 0.5, and unhover then has to take it off
    // completely.
    row.set_opacity(0.5);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
    row.unhover();
    EXPECT_EQ(row.graphicsEffect(), nullptr);
    // The temporary widget lives until the end of the full expression, so its label can still be
    // read here.
    EXPECT_EQ(GroupActionWidget(12, "#FFBF00").findChild<QLabel*>()->text(), "Group 12");
}

TEST_F(ClipActions, InformationWindowIsOneAndFreedOnClose)
{
    window->resize(1440, 900);
    view->show_info();
    // A guarded pointer turns null when the window is deleted, which is how the test tells freed
    // from merely closed.
    QPointer<InfoDialog> first = InfoDialog::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(DialogManager::instance().has_dialog_show()) << "the window is not modal";
    // A top-level window's position is in screen coordinates, hence the mapping. The expected
    // point belongs to the 1440 by 900 size set above.
    EXPECT_EQ(first->pos(), window->mapToGlobal(QPoint(420, 150)));
    view->selection = {view->item(1)};
    // The second call must reuse the open window and fill it with the new clip, b.mov.
    view->show_info();
    EXPECT_EQ(InfoDialog::instance(), first);
    bool shows_b = false;
    for (auto* label : first->findChildren<QLabel*>()) {
        if (label->text() == "File = b.mov") shows_b = true;
    }
    // Clears widgets that wait for deletion, so the button search below cannot pick one of them.
    app_tests::flush_deletions();
    EXPECT_TRUE(shows_b);
    // The close button of the title bar shows its glyph alone, focused or not.
    auto* close = first->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(app_tests::corner_is_clear(close));
    close->setFocus();
    EXPECT_TRUE(app_tests::corner_is_clear(close));
    QTest::keyClick(first, Qt::Key_Escape);
    // Closing only schedules the deletion; the guarded pointer turns null once it has run. After
    // that show_info must be able to make a new window.
    app_tests::flush_deletions();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(InfoDialog::instance(), nullptr);
    view->show_info();
    ASSERT_NE(InfoDialog::instance(), nullptr);
    InfoDialog::instance()->close();
    app_tests::flush_deletions();
}

// Saves pictures of the menu and the information window in both languages and compares nothing.
TEST_F(ClipActions, Gallery)
{
    for (const int language : {LanguageManager::Language::English, LanguageManager::Language::Chinese}) {
        app_tests::use_language(language);
        const QString suffix = language == LanguageManager::Language::English ? QString() : QStringLiteral("_zh");
        with_menu(*view, [&](QMenu* menu) {
            view->on_menu_hovered(view->remove_action);
            // Lets the pending paint events run before the picture is taken.
            QTest::qWait(10);
            app_tests::save_screen(menu, QStringLiteral("media_context_menu") + suffix);
            QMenu* groups = action_named(menu, "files_edit_sync_group") ? nullptr : nullptr;
            (void)groups;
        });
        view->show_info();
        QTest::qWait(10);
        app_tests::save_screen(InfoDialog::instance(), QStringLiteral("media_clip_info") + suffix);
        // show_info reuses a window that is still open, so it is closed and freed before the next
        // language.
        InfoDialog::instance()->close();
        app_tests::flush_deletions();
    }
    // The language set above outlasts this test, so English is put back for code that finds
    // entries by caption.
    app_tests::use_language(LanguageManager::Language::English);
}

CLAVORY_APP_TEST_MAIN()
