// The forms used off macOS; the macOS ones live in macos_native.mm.
#include "common/utils/macos_menu.h"

#if !defined(__APPLE__)

namespace clavory {

std::optional<MenuItemToken> install_macos_select_all_menu_item(const QString&) { return std::nullopt; }

void remove_macos_menu_item(std::optional<MenuItemToken>& menu_item_token) { menu_item_token.reset(); }

}  // namespace clavory

#endif
