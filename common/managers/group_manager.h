#pragma once
// Names and colour pairs of the sync groups; groups 1 to 8 have colours of their own.

#include <memory>
#include <vector>

#include "common/models/group_model.h"

namespace clavory {

class GroupManager {
public:
    using GroupPtr = std::shared_ptr<const GroupModel>;

    // Created on the first call; its eight groups are named in the language in
    // force then, and keep those names after a language change.
    static GroupManager& instance();

    GroupManager();

    // The manager's own groups, in id order.
    const std::vector<GroupPtr>& groups() const { return _groups; }

    // The listed group of that number, or a new model named now with the default
    // colours (not added to the list). Never null.
    GroupPtr group(int id) const;

    // Appends a group numbered one above the largest id, with the default colours.
    void add_group();

    static constexpr const char* _default_group_color = "#01FB49";
    static constexpr const char* _default_text_color = "#1A1A1A";

    // The translated "Group" word, a blank and the number.
    static QString group_name(int id);

private:
    std::vector<GroupPtr> _groups;
};

}  // namespace clavory
