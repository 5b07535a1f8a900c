/*
 * Builds the eight coloured groups once and hands them out as shared, read-only models. Lookup
 * goes by id, not by position, and an id outside the list still gets a usable model in the default
 * colours. Names are translated when a model is made.
 */
#include "common/managers/group_manager.h"

#include <algorithm>
#include <array>

#include "common/i18n_extensions.h"

namespace clavory {
namespace {

struct BuiltInColours {
    const char* color;
    const char* text_color;
};

// The position sets the id: the first pair belongs to group 1, the last to group 8.
constexpr std::array<BuiltInColours, 8> built_in_groups{{
    {"#FFBF00", "#1A1A1A"},
    {"#FF0200", "#FFFFFF"},
    {"#FF6A00", "#FFFFFF"},
    {"#4BCF5F", "#1A1A1A"},
    {"#01FFFF", "#1A1A1A"},
    {"#338CF6", "#FFFFFF"},
    {"#8000FF", "#FFFFFF"},
    {"#FF00BF", "#FFFFFF"},
}};

}  // namespace

GroupManager& GroupManager::instance()
{
    static GroupManager manager;
    return manager;
}

QString GroupManager::group_name(int id)
{
    return I18nMixin::translate("home_import_exception_group") + QLatin1Char(' ') + QString::number(id);
}

GroupManager::GroupManager()
{
    for (std::size_t i = 0; i < built_in_groups.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        _groups.push_back(std::make_shared<const GroupModel>(id, group_name(id),
                                                             QLatin1String(built_in_groups[i].color),
                                                             QLatin1String(built_in_groups[i].text_color)));
    }
}

GroupManager::GroupPtr GroupManager::group(int id) const
{
    const auto found = std::find_if(_groups.begin(), _groups.end(), [id](const GroupPtr& g) { return g->id() == id; });
    if (found != _groups.end()) return *found;
    // Made anew on each call, so two calls for the same unlisted id give different pointers.
    return std::make_shared<const GroupModel>(id, group_name(id), QLatin1String(_default_group_color),
                                              QLatin1String(_default_text_color));
}

void GroupManager::add_group()
{
    // Starting at 0 gives an empty list the id 1; after the built-in eight the next is 9. The
    // append may reallocate the list, which ends iterators taken from groups().
    int largest = 0;
    for (const auto& g : _groups) largest = std::max(largest, g->id());
    const int id = largest + 1;
    _groups.push_back(std::make_shared<const GroupModel>(id, group_name(id), QLatin1String(_default_group_color),
                                                         QLatin1String(_default_text_color)));
}

}  // namespace clavory
