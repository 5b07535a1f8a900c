#pragma once
// One update check on a thread of its own. The answer is in `res` once the
// thread has finished; the worker keeps its checker alive while it runs.

#include <memory>

#include <QThread>

#include "update/update_checker.h"

namespace clavory {

class CheckForUpdatesThread : public QThread {
    Q_OBJECT

public:
    explicit CheckForUpdatesThread(std::shared_ptr<UpdateChecker> checker, QObject* parent = nullptr);
    ~CheckForUpdatesThread() override;

    // Written by the thread before `finished`; read only after it.
    UpdateChecker::Answer res{false, std::nullopt};

protected:
    void run() override;

private:
    std::shared_ptr<UpdateChecker> _checker;
};

}  // namespace clavory
