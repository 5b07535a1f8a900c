#pragma once
// A native "Select All" item (Command+A) in the macOS Edit menu, for the time a
// native file panel is open. Elsewhere both functions do nothing.

#include <optional>

#include <QString>
#include <QtGlobal>

namespace clavory {

// The Edit menu's submenu (0 when the Edit item has none) and the installed
// item, which the token holds one reference to until it is removed.
struct MenuItemToken {
    quintptr menu = 0;
    quintptr item = 0;
};

// Appends the item to the submenu of the main menu's top-level item titled
// exactly `edit_menu_title`; none when there is no such item (and off macOS).
std::optional<MenuItemToken> install_macos_select_all_menu_item(const QString& edit_menu_title);

// Takes the token's item out of its menu and releases it; the token is emptied,
// so a second call does nothing.
void remove_macos_menu_item(std::optional<MenuItemToken>& menu_item_token);

}  // namespace clavory
