// Calls handed from worker threads to the GUI thread: each worker's calls run
// there in the order it posted them, all of them, and a failing call does not
// keep the others from running.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/utils/gui_call_queue.h"

namespace {

using clavory::GuiCallQueue;

TEST(GuiCallQueue, WorkersCallsRunOnTheGuiThreadInTheirOrderAndAFailureStopsNone)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    QCoreApplication app(argc, argv);
    GuiCallQueue queue;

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

}  // namespace
