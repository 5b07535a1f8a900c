#pragma once
// An export that holds the bridge's export guard, writing nothing, until the
// test ends it (at the latest when it goes): meanwhile the bridge refuses what
// would change the library.

#include <atomic>

#include <QThread>

#include "common/vantor_wrapper.h"

namespace app_tests {

class HeldExport {
public:
    explicit HeldExport(clavory::VantorWrapper& bridge) : _bridge(bridge)
    {
        started = bridge.start_export(QStringLiteral("held"), [this] {
            while (!_released.load()) QThread::msleep(5);
        });
    }
    ~HeldExport() { end(); }
    HeldExport(const HeldExport&) = delete;
    HeldExport& operator=(const HeldExport&) = delete;

    // Lets the run return and waits for it.
    void end()
    {
        _released = true;
        _bridge.wait_for_exports();
    }

    bool started = false;

private:
    clavory::VantorWrapper& _bridge;
    std::atomic<bool> _released{false};
};

}  // namespace app_tests
