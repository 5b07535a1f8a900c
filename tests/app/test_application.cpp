// The application object: an error that escapes an event handler reaches the
// handler of uncaught errors once and the event loop goes on.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

#include "application.h"
#include "common/app_log.h"
#include "uncaught_errors.h"

namespace {

using namespace clavory;

// Throws only for QEvent::User and hands other events to QObject, so the one event the test posts
// is the one that fails.
class Throwing : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) throw std::runtime_error("handler failed");
        return QObject::event(event);
    }
};

TEST(Application, AnErrorInAnEventHandlerIsReportedOnceAndTheLoopGoesOn)
{
    std::vector<std::string> reported;
    // The lambda refers to the local list, so the earlier reporter has to be put back before this
    // test returns.
    const CrashReporter before = set_crash_reporter(
        [&reported](const std::exception_ptr& error) { reported.push_back(app_log::describe_exception(error)); });
    Throwing target;
    bool later_ran = false;
    // Posting delays delivery until exec() runs, so the exception is thrown inside the loop.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QTimer::singleShot(0, [&] {
        later_ran = true;
        QCoreApplication::exit(7);
    });
    // The 7 comes from the timer's exit call, which shows that the loop outlived the exception.
    EXPECT_EQ(QCoreApplication::exec(), 7);
    set_crash_reporter(before);
    EXPECT_TRUE(later_ran);
    EXPECT_EQ(reported, std::vector<std::string>{"std::runtime_error: handler failed"});
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests returns before an Application is built.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
