// The update check after start-up and from the Help menu: the request runs on a
// worker, each answer is that worker's own, and a worker outlives a closed window.

#include <QMenu>
#include <QTest>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "app.h"
#include "app_menu_bar.h"
#include "app_test_support.h"
#include "main_window.h"
#include "update/check_for_updates_thread.h"
#include "update/update_checker.h"
#include "update/version_display.h"

namespace {

using namespace clavory;

// Answers each check with the next version of its list once the test releases
// that check; records the housekeeping and every notice shown.
class FakeChecker : public UpdateChecker {
public:
    void init_application() override { ++housekeeping; }

    Answer check_for_updates() override
    {
        std::unique_lock lock(mutex);
        const int number = ++started;
        changed.notify_all();
        changed.wait(lock, [&] { return released.count(number) != 0; });
        const QString version = released[number];
        if (version.isEmpty()) return {false, std::nullopt};
        return {true, UpdateInformation(version, "https://downloads.clavory.example/" + version)};
    }

    void show_new_version(const UpdateInformation& information, QWidget* parent) override
    {
        shown.push_back(information.version());
        parents.push_back(parent);
    }

    int started_checks()
    {
        std::lock_guard lock(mutex);
        return started;
    }

    // Lets check `number` answer: a newer `version`, or none when empty.
    void release(int number, const QString& version)
    {
        std::lock_guard lock(mutex);
        released[number] = version;
        changed.notify_all();
    }

    int housekeeping = 0;
    std::vector<QString> shown;
    std::vector<QWidget*> parents;

private:
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    std::map<int, QString> released;
};

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        before = set_update_checker(fake);
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        window.reset();
        set_update_checker(before);
    }

    void wait_started(int count) { QTRY_VERIFY_WITH_TIMEOUT(fake->started_checks() >= count, 30000); }

    std::shared_ptr<FakeChecker> fake = std::make_shared<FakeChecker>();
    std::shared_ptr<UpdateChecker> before;
    std::unique_ptr<MainWindow> window;
};

TEST_F(UpdateCheck, StartsAfterStartUpAndShowsANewerVersionOverTheWindow)
{
    EXPECT_EQ(fake->started_checks(), 0) << "the check waits for the event loop";
    wait_started(1);
    EXPECT_EQ(fake->housekeeping, 1);
    fake->release(1, "2.0.1");
    QTRY_COMPARE_WITH_TIMEOUT(fake->shown.size(), size_t(1), 30000);
    EXPECT_EQ(fake->shown[0], "2.0.1");
    EXPECT_EQ(fake->parents[0], window.get());
}

TEST_F(UpdateCheck, OverlappingChecksEachShowTheirOwnAnswer)
{
    wait_started(1);
    AppMenuBar::instance().post(AppMenuBar::EventType::CheckForUpdates);
    wait_started(2);
    EXPECT_EQ(fake->housekeeping, 2) << "every check runs the housekeeping";

    // The later check answers first and finds nothing; the earlier one then finds a version.
    fake->release(2, QString());
    QTest::qWait(50);
    EXPECT_TRUE(fake->shown.empty());
    fake->release(1, "2.0.1");
    QTRY_COMPARE_WITH_TIMEOUT(fake->shown.size(), size_t(1), 30000);
    EXPECT_EQ(fake->shown[0], "2.0.1");
}

TEST_F(UpdateCheck, ARunningCheckOutlivesTheWindow)
{
    wait_started(1);
    QPointer<CheckForUpdatesThread> worker = window->app()->check_for_updates_thread;
    ASSERT_TRUE(worker);
    window.reset();
    ASSERT_TRUE(worker) << "not destroyed while it runs";
    EXPECT_TRUE(worker->isRunning());
    fake->release(1, "2.0.1");
    QTRY_VERIFY_WITH_TIMEOUT(!worker, 30000);  // deletes itself once finished
    EXPECT_TRUE(fake->shown.empty()) << "no notice without its window";
}

TEST(VersionDisplay, FirstTwoFieldsThenTheDashedPartAndTheStage)
{
    struct Case {
        const char* version;
        const char* stage;
        const char* shown;
    };
    const Case cases[] = {
        {"1.9.19", "", "V 1.9"},
        {"1.9.19", "beta", "V 1.9-beta"},
        {"1.9.19-rc2", "", "V 1.9-rc2"},
        {"1.9.19-rc2-7", "beta", "V 1.9-rc2-beta"},
        {"2", "", "V 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(version_display_for(c.version, c.stage), c.shown) << c.version;
    EXPECT_EQ(current_version_display(), "V 1.9");
}

}  // namespace

CLAVORY_APP_TEST_MAIN()
