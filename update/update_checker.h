#pragma once
// What the application needs of the update checker: the housekeeping before a
// check, the check itself (run on a worker thread) and the new-version notice.
// The process's checker asks the maker's service (ServiceUpdateChecker).

#include <memory>
#include <optional>
#include <utility>

#include "common/models/update_information.h"

class QWidget;

namespace clavory {

class UpdateChecker {
public:
    // (a newer version exists, what the service said about the newest one).
    using Answer = std::pair<bool, std::optional<UpdateInformation>>;

    virtual ~UpdateChecker() = default;

    // Start-up housekeeping of the updater program; GUI thread, before each check.
    virtual void init_application() {}
    // Asks the service and waits for it; called on a worker thread, never throws.
    virtual Answer check_for_updates() = 0;
    // Shows the new-version notice over `parent` and returns when it closed; GUI thread.
    virtual void show_new_version(const UpdateInformation& information, QWidget* parent) = 0;
};

// The checker of the process; never null.
std::shared_ptr<UpdateChecker> update_checker();
// Replaces it (a null pointer restores the built-in one); returns the one before.
std::shared_ptr<UpdateChecker> set_update_checker(std::shared_ptr<UpdateChecker> checker);

}  // namespace clavory
