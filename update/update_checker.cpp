#include "update/update_checker.h"

namespace clavory {
namespace {

// No updater yet: nothing is asked, so nothing newer is ever found.
class NoUpdateChecker final : public UpdateChecker {
public:
    Answer check_for_updates() override { return {false, std::nullopt}; }
    void show_new_version(const UpdateInformation&, QWidget*) override {}
};

std::shared_ptr<UpdateChecker>& current_checker()
{
    static std::shared_ptr<UpdateChecker> checker = std::make_shared<NoUpdateChecker>();
    return checker;
}

}  // namespace

std::shared_ptr<UpdateChecker> update_checker() { return current_checker(); }

std::shared_ptr<UpdateChecker> set_update_checker(std::shared_ptr<UpdateChecker> checker)
{
    auto before = current_checker();
    current_checker() = checker ? std::move(checker) : std::make_shared<NoUpdateChecker>();
    return before;
}

}  // namespace clavory
