// Calls handed from worker threads to the GUI thread: each worker's calls run
// there in the order it posted them, all of them, and a failing call does not
// keep the others from running.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/utils/gui_call_queue.h"

namespace {

// The GUI thread is this test's own, with an application of its own.
class GuiCallQueue : public ::testing::Test {
protected:
    int argc = 1;
    char name[5] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    clavory::GuiCallQueue queue;
};

TEST_F(GuiCallQueue, WorkersCallsRunOnTheGuiThreadInTheirOrderAndAFailureStopsNone)
{

    constexpr int kWorkers = 4;
    constexpr int kCalls = 500;
    std::map<int, std::vector<int>> seen;  // touched on the GUI thread only
    bool off_thread = false;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([&, worker] {
            for (int call = 0; call < kCalls; ++call) {
                queue.post([&, worker, call] {
                    off_thread = off_thread || QThread::currentThread() != app.thread();
                    seen[worker].push_back(call);
                    if (call % 100 == 0) throw std::runtime_error("a failing call");
                });
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs before the GUI thread's loop does";

    std::size_t ran = 0;
    for (QDeadlineTimer deadline(30000); ran < std::size_t(kWorkers * kCalls) && !deadline.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ran = 0;
        for (const auto& entry : seen) ran += entry.second.size();
    }
    ASSERT_EQ(seen.size(), std::size_t(kWorkers));
    EXPECT_FALSE(off_thread);
    for (const auto& [worker, calls] : seen) {
        SCOPED_TRACE(worker);
        ASSERT_EQ(calls.size(), std::size_t(kCalls));
        for (int call = 0; call < kCalls; ++call) EXPECT_EQ(calls[call], call);
    }
}

// A burst of slow calls runs in slices: the GUI thread's other events run
// between them, and what is posted meanwhile still comes after the burst.
TEST_F(GuiCallQueue, ABurstOfSlowCallsLeavesRoomForOtherEventsAndKeepsItsOrder)
{

    std::vector<std::string> order;
    constexpr int kCalls = 12;
    for (int call = 0; call < kCalls; ++call) {
        queue.post([&, call] {
            order.push_back(std::to_string(call));
            if (call == 0) {
                QMetaObject::invokeMethod(&app, [&] { order.push_back("other event"); }, Qt::QueuedConnection);
                queue.post([&] { order.push_back("posted meanwhile"); });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(clavory::GuiCallQueue::kSliceMs / 2 + 1));
        });
    }
    for (QDeadlineTimer deadline(10000); order.size() < kCalls + 2 && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    std::vector<std::string> calls;
    for (const std::string& entry : order)
        if (entry != "other event") calls.push_back(entry);
    ASSERT_EQ(calls.size(), std::size_t(kCalls + 1));
    for (int call = 0; call < kCalls; ++call) EXPECT_EQ(calls[call], std::to_string(call));
    EXPECT_EQ(calls.back(), "posted meanwhile");
    const auto other = std::find(order.begin(), order.end(), "other event");
    ASSERT_NE(other, order.end());
    EXPECT_LT(other - order.begin(), kCalls) << "the burst held the GUI thread to its end";
}

// Objects let go in a crowd are deleted at later passes of the loop, not in the
// call; one its owner deletes meanwhile is passed over.
TEST_F(GuiCallQueue, ObjectsLetGoAreDeletedAtLaterPassesOfTheLoop)
{
    std::vector<QPointer<QObject>> objects;
    for (int i = 0; i < 200; ++i) {
        objects.emplace_back(new QObject);
        clavory::delete_in_slices(objects.back());
    }
    EXPECT_TRUE(std::all_of(objects.begin(), objects.end(), [](const auto& object) { return !object.isNull(); }));
    delete objects[7].data();
    const auto gone = [&] {
        return std::all_of(objects.begin(), objects.end(), [](const auto& object) { return object.isNull(); });
    };
    for (QDeadlineTimer deadline(10000); !gone() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(gone());
}

}  // namespace
