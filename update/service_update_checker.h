#pragma once
// The update checker of the process: the platform updater's version check, the
// housekeeping of the updater program and the new-version notice.

#include "update/update_checker.h"

namespace clavory {

class ServiceUpdateChecker : public UpdateChecker {
public:
    void init_application() override;
    Answer check_for_updates() override;
    void show_new_version(const UpdateInformation& information, QWidget* parent) override;
};

}  // namespace clavory
