/*
 * Keeps the process's update checker in a static shared pointer, created on first use. Callers get
 * a copy of the pointer, so theirs stays alive after a replacement.
 */
#include "update/update_checker.h"

#include "update/service_update_checker.h"

namespace clavory {
namespace {

std::shared_ptr<UpdateChecker>& current_checker()
{
    static std::shared_ptr<UpdateChecker> checker = std::make_shared<ServiceUpdateChecker>();
    return checker;
}

}  // namespace

std::shared_ptr<UpdateChecker> update_checker() { return current_checker(); }

std::shared_ptr<UpdateChecker> set_update_checker(std::shared_ptr<UpdateChecker> checker)
{
    auto before = current_checker();
    current_checker() = checker ? std::move(checker) : std::make_shared<ServiceUpdateChecker>();
    return before;
}

}  // namespace clavory
