// The conflict dialog against a recording bridge: its rows, the two ways out and
// the calls each makes, in order, and failures of the automatic allocation.

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "app_test_support.h"
#include "dialog_test_host.h"
#include "common/app_log.h"
#include "common/i18n_extensions.h"
#include "common/managers/dialog_manager.h"
#include "common/managers/group_manager.h"
#include "common/utils/style_sheet.h"
#include "common/vantor_wrapper.h"
#include "components/dialogs/conflict_dialog.h"
#include "components/dialogs/conflict_item_widget.h"
#include "components/dot.h"

using namespace clavory;

namespace {

// Records every call the dialog makes, in order; a call can be made to fail.
class RecordingBridge : public VantorWrapper {
public:
    // The flags are all set to true, so a false that reaches sync() can only have come from the
    // dialog and not from a default.
    RecordingBridge() : VantorWrapper(WithoutLibrary{})
    {
        _sync_type = SyncType::TimeCodeAndUserBits;
        _fps = 29.97;
        _auto_set_group = true;
        _linear_time_mode = true;
        _keep_camera_audio = true;
    }

    void reset_sync_info() override
    {
        calls.push_back("reset_sync_info");
        // Sampled during the call itself, because after exec() returns the dialog is gone either
        // way and the order could no longer be told.
        dialog_registered_at_reset = DialogManager::instance().is_showing("ConflictDialog");
        VantorWrapper::reset_sync_info();
    }
    void cancel_sync() override { calls.push_back("cancel_sync"); }
    void resolveIffy(const MapIffyGroups& iffy_files) override
    {
        // Each call is recorded before it can throw, so a failing call still appears in the list.
        calls.push_back("resolveIffy");
        resolved = iffy_files;
        if (fail == "resolveIffy") throw std::runtime_error("library refused the groups");
    }
    void sync(int sync_type, double fps, bool is_auto_set_group, bool is_linear_time_mode,
              bool is_keep_camera_audio) override
    {
        calls.push_back("sync");
        synced_with = {sync_type, fps, is_auto_set_group, is_linear_time_mode, is_keep_camera_audio};
        if (fail == "sync") throw std::runtime_error("sync ran out of memory");
        // An int is not a std::exception, so only a catch-all handler in the dialog stops it;
        // there is no message to read, hence "unknown" in the log.
        if (fail == "sync unknown") throw 42;
        if (emit_failure_once) {
            // Cleared before the signal goes out: a directly connected slot runs inside the emit,
            // and a sync started from there must not emit again.
            emit_failure_once = false;
            emit sync_failed(SyncInfo{});
        }
    }

    // Filled by position in sync(), so the fields must keep the order of its parameters; two
    // swapped bools would compile without complaint.
    struct SyncCall {
        int sync_type;
        double fps;
        bool auto_set_group, linear_time_mode, keep_camera_audio;
    };
    std::vector<std::string> calls;
    // Starts as true, so the check for false passes only if reset_sync_info() really ran and found
    // the dialog no longer registered.
    bool dialog_registered_at_reset = true;
    MapIffyGroups resolved;
    SyncCall synced_with{};
    // Names the failure to raise: "resolveIffy", "sync" or "sync unknown". With other text every
    // call succeeds.
    std::string fail;
    bool emit_failure_once = false;
};

class ConflictDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bridge goes in before the window is built, and TearDown takes the window down before
        // removing it, so the window never outlives the bridge it was built with.
        VantorWrapper::set_instance_for_tests(&bridge);
        window = app_tests::make_main_window();
    }
    void TearDown() override
    {
        window.reset();
        VantorWrapper::set_instance_for_tests(nullptr);
        EXPECT_FALSE(DialogManager::instance().has_dialog_show());
    }

    // The paths are chosen to be awkward: backslashes, which the rows show as forward slashes, and
    // markup in a file name, which must appear literally.
    const MapIffyGroups iffy{{1, {"C:\\Rushes\\A001C003.mov", "C:\\Rushes\\A001C004.mov"}},
                             {42, {"/Volumes/SOUND/<b>T01</b>.wav"}}};

    GroupConflicts conflicts_of(const MapIffyGroups& map) const
    {
        GroupConflicts conflicts;
        for (const auto& [number, paths] : map) {
            QStringList files;
            for (const std::string& path : paths) files << QString::fromStdString(path);
            conflicts.push_back({GroupManager::instance().group(number), files});
        }
        return conflicts;
    }

    static QPushButton* button(QWidget* dialog, const char* key)
    {
        // Buttons are found by their translated text, so the lookup works in whatever language is
        // current. The first match wins.
        for (auto* candidate : dialog->findChildren<QPushButton*>())
            if (candidate->text() == I18nMixin::translate(key)) return candidate;
        ADD_FAILURE() << "no button " << key;
        return nullptr;
    }

    // Runs the dialog modally and presses the button from inside its loop.
    void run_and_press(const char* key)
    {
        // Nothing here deletes the dialog; the QPointer turns null once it has deleted itself,
        // which is checked after exec().
        QPointer<ConflictDialog> dialog = new ConflictDialog(conflicts_of(iffy), iffy, window.get());
        // Must be queued before exec(), which blocks until the dialog ends. The zero timer fires
        // once the modal loop runs, and having the dialog as context drops the callback if the
        // dialog is gone.
        QTimer::singleShot(0, dialog, [&] {
            EXPECT_TRUE(DialogManager::instance().is_showing("ConflictDialog"));
            QTest::mouseClick(button(dialog, key), Qt::LeftButton);
        });
        dialog->exec();
        EXPECT_FALSE(dialog);
    }

    RecordingBridge bridge;
    std::unique_ptr<QWidget> window;
};

TEST_F(ConflictDialogTest, ShowsOneRowPerGroupInOrderAsPlainText)
{
    const QString long_path = QStringLiteral(
        "D:\\Projects\\Feature\\Day 12\\Camera A\\Card 03\\CLIP\\A003C017_231012_R1AB.mov");
    GroupConflicts conflicts = conflicts_of(iffy);
    // With 5 put in front and 7 at the back the rows are 5, 1, 42, 7. Five before one shows that
    // the given order is kept rather than sorted, and index 2 below is group 42.
    conflicts.insert(conflicts.begin(), {GroupManager::instance().group(5), {long_path}});
    conflicts.push_back({GroupManager::instance().group(7), {}});

    QPointer<ConflictDialog> dialog = new ConflictDialog(conflicts, iffy, window.get());
    // Shown without exec(), so the test goes on in the same function; the events processed next
    // let the layout settle before heights are measured.
    dialog->show();
    QCoreApplication::processEvents();

    // The wrapped question is shown whole: its label is as tall as its lines.
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("title"));
    ASSERT_TRUE(title);
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));

    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    for (int row = 0; row < list->count(); ++row) {
        SCOPED_TRACE(row);
        QWidget* item = list->itemWidget(list->item(row));
        ASSERT_TRUE(item);
        auto* name = item->findChild<QLabel*>(QStringLiteral("group"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), conflicts[row].group->name());
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        auto* dot = item->findChild<Dot*>();
        ASSERT_TRUE(dot);
        EXPECT_EQ(dot->color(), QColor(conflicts[row].group->color()));
        EXPECT_EQ(dot->diameter(), 10);

        const QList<QLabel*> files = item->findChildren<QLabel*>(QStringLiteral("file"));
        // Group 7 has no files, so its row must still exist but hold no file label.
        ASSERT_EQ(files.size(), conflicts[row].files.size());
        for (int i = 0; i < files.size(); ++i) {
            // For example, C:\Rushes\A001C003.mov is expected as C:/Rushes/A001C003.mov.
            const QString expected = QString(conflicts[row].files[i]).replace('\\', '/');
            EXPECT_EQ(files[i]->textFormat(), Qt::PlainText);
            // Line breaks are the only change (a blank may have become one).
            EXPECT_EQ(QString(files[i]->text()).remove('\n').remove(' '), QString(expected).remove(' '));
        }
    }
    // The long path is broken over lines, not elided.
    auto* first_file = list->itemWidget(list->item(0))->findChild<QLabel*>(QStringLiteral("file"));
    EXPECT_TRUE(first_file->text().contains('\n'));
    // A group without a stored model: the fallback name and colour.
    EXPECT_EQ(conflicts[2].group->name(), GroupManager::group_name(42));
    EXPECT_EQ(conflicts[2].group->color(), GroupManager::_default_group_color);

    app_tests::save_screen(window.get(), "conflict_dialog");
    dialog->close();
    // Closing only schedules the deletion, so it has to be flushed before the pointer can be seen
    // to be null.
    app_tests::flush_deletions();
    EXPECT_FALSE(dialog);
    // Closing by close() instead of a button neither resets, cancels nor syncs.
    EXPECT_TRUE(bridge.calls.empty());
}

TEST_F(ConflictDialogTest, UnsyncedClosesFirstThenResetsAndCancels)
{
    run_and_press("home_import_exception_unsynced");
    EXPECT_EQ(bridge.calls, (std::vector<std::string>{"reset_sync_info", "cancel_sync"}));
    EXPECT_FALSE(bridge.dialog_registered_at_reset);
}

TEST_F(ConflictDialogTest, AutomaticallyAllocateResolvesThenSyncsWithoutAutoGroups)
{
    run_and_press("home_import_exception_auto_allocate");
    EXPECT_EQ(bridge.calls, (std::vector<std::string>{"resolveIffy", "sync"}));
    EXPECT_EQ(bridge.resolved, iffy);
    EXPECT_EQ(bridge.synced_with.sync_type, SyncType::TimeCodeAndUserBits);
    EXPECT_DOUBLE_EQ(bridge.synced_with.fps, 29.97);
    // The bridge holds true here, so the dialog itself turned it off: the groups were just
    // allocated by resolveIffy. The other settings pass through unchanged.
    EXPECT_FALSE(bridge.synced_with.auto_set_group);
    EXPECT_TRUE(bridge.synced_with.linear_time_mode);
    EXPECT_TRUE(bridge.synced_with.keep_camera_audio);
}

TEST_F(ConflictDialogTest, AFailedAllocationIsLoggedAndTheDialogStillCloses)
{
    std::ostringstream log;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    // Level, then message: the first "error" in the expected lines is the level, the second
    // belongs to the message.
    sink->set_pattern("%l %v");
    app_log::add_sink(sink);

    const struct {
        const char* fail;
        std::vector<std::string> calls;
        const char* logged;
    } cases[] = {
        {"resolveIffy", {"resolveIffy"}, "error error: library refused the groups"},
        {"sync", {"resolveIffy", "sync"}, "error error: sync ran out of memory"},
        {"sync unknown", {"resolveIffy", "sync"}, "error error: unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fail);
        // All cases share one bridge and one log, so both are emptied or the previous case would
        // satisfy or spoil the checks.
        bridge.calls.clear();
        bridge.fail = c.fail;
        log.str("");
        run_and_press("home_import_exception_auto_allocate");
        EXPECT_EQ(bridge.calls, c.calls);
        EXPECT_NE(log.str().find(c.logged), std::string::npos) << log.str();
    }
    // The sink writes to the local stream by reference, so it must be detached before the stream
    // goes out of scope.
    app_log::remove_sink(sink);
}

TEST_F(ConflictDialogTest, ASecondConflictOpensOverTheFirst)
{
    // The shell answers a failed second sync with a new dialog while the first is open.
    bridge.emit_failure_once = true;
    bool first_registered_under_second = false;
    QObject::connect(&bridge, &VantorWrapper::sync_failed, window.get(), [&] {
        QPointer<ConflictDialog> second = new ConflictDialog(conflicts_of(iffy), iffy, window.get());
        QTimer::singleShot(0, second, [&] {
            app_tests::save_screen(window.get(), "conflict_dialog_nested");
            QTest::mouseClick(button(second, "home_import_exception_unsynced"), Qt::LeftButton);
        });
        // Runs inside the emit, thus inside the first dialog's sync() call, which resumes only
        // when this loop ends.
        second->exec();
        // Both dialogs register under one name; ending the second must leave the first still
        // registered.
        first_registered_under_second = DialogManager::instance().is_showing("ConflictDialog");
    });
    run_and_press("home_import_exception_auto_allocate");
    EXPECT_TRUE(first_registered_under_second);
    // The first two calls come from the first dialog, the last two from the second; the first adds
    // none when it closes afterwards.
    EXPECT_EQ(bridge.calls, (std::vector<std::string>{"resolveIffy", "sync", "reset_sync_info", "cancel_sync"}));
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
