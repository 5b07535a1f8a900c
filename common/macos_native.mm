// macOS only: the centring guard of native file panels and the Select All item
// of the Edit menu. Built without ARC: the menu token holds the item's one
// reference from "alloc" until remove_macos_menu_item releases it.

#include "common/file_dialog.h"
#include "common/utils/macos_menu.h"
#include "common/utils/platform.h"

#import <AppKit/AppKit.h>

#include <cmath>

#include <QWidget>
#include <QWindow>

namespace clavory {

// ---- Select All item ----------------------------------------------------------

std::optional<MenuItemToken> install_macos_select_all_menu_item(const QString& edit_menu_title)
{
    if (!is_macos()) return std::nullopt;
    NSMenu* main_menu = [[NSApplication sharedApplication] mainMenu];
    NSString* edit_title = [NSString stringWithUTF8String:edit_menu_title.toUtf8().constData()];
    NSMenuItem* edit_menu_item = [main_menu itemWithTitle:edit_title];  // nil without a main menu
    if (edit_menu_item == nil) return std::nullopt;
    NSMenu* edit_menu = [edit_menu_item submenu];

    // No target: the action goes to the first responder, the panel's focused view.
    NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:@"Select All"
                                                  action:@selector(selectAll:)
                                           keyEquivalent:@"a"];
    [item setKeyEquivalentModifierMask:NSEventModifierFlagCommand];  // 1 << 20 alone
    [edit_menu addItem:item];  // a nil submenu leaves the item in no menu
    return MenuItemToken{reinterpret_cast<quintptr>(edit_menu), reinterpret_cast<quintptr>(item)};
}

void remove_macos_menu_item(std::optional<MenuItemToken>& menu_item_token)
{
    if (!menu_item_token || menu_item_token->item == 0) {
        menu_item_token.reset();
        return;
    }
    NSMenu* menu = reinterpret_cast<NSMenu*>(menu_item_token->menu);
    NSMenuItem* item = reinterpret_cast<NSMenuItem*>(menu_item_token->item);
    menu_item_token.reset();
    [menu removeItem:item];
    [item release];
}

// ---- Centred file panels --------------------------------------------------------

struct CenteredFileDialog::Native {
    id observer = nil;
    NSPoint center = NSZeroPoint;
    bool positioned = false;
};

namespace {

NSWindow* owner_window(QWidget* parent)
{
    if (parent != nullptr) {
        if (QWindow* handle = parent->window()->windowHandle()) {
            NSView* view = reinterpret_cast<NSView*>(handle->winId());
            if (NSWindow* window = [view window]) return window;
        }
    }
    // A parent without a native window yet: the application's own windows stand in.
    NSApplication* application = [NSApplication sharedApplication];
    if (NSWindow* key = [application keyWindow]) return key;
    return [application mainWindow];
}

}  // namespace

CenteredFileDialog::CenteredFileDialog(QWidget* parent)
{
    if (!is_macos()) return;
    NSWindow* owner = owner_window(parent);
    if (owner == nil) return;

    auto native = std::make_unique<Native>();
    const NSRect frame = [owner frame];
    native->center = NSMakePoint(NSMidX(frame), NSMidY(frame));
    Native* state = native.get();

    // The panel's size is known only once it shows, so it is placed on its first update.
    id observer = [[NSNotificationCenter defaultCenter]
        addObserverForName:NSWindowDidUpdateNotification
                    object:nil
                     queue:nil
                usingBlock:^(NSNotification* notification) {
                  if (state->positioned) return;
                  id object = [notification object];
                  if (![object isKindOfClass:[NSSavePanel class]]) return;  // open panels are save panels too
                  NSWindow* panel = (NSWindow*)object;
                  if (![panel isVisible]) return;
                  const NSSize size = [panel frame].size;
                  [panel setFrameOrigin:NSMakePoint(std::round(state->center.x - size.width / 2),
                                                    std::round(state->center.y - size.height / 2))];
                  state->positioned = true;
                }];
    native->observer = [observer retain];
    _native = std::move(native);
}

CenteredFileDialog::~CenteredFileDialog()
{
    if (_native && _native->observer != nil) {
        [[NSNotificationCenter defaultCenter] removeObserver:_native->observer];
        [_native->observer release];
        _native->observer = nil;
    }
}

}  // namespace clavory
