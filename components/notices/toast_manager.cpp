#include "components/notices/toast_manager.h"

#include "common/widget_extension.h"

namespace clavory {

ToastManager& ToastManager::instance()
{
    static ToastManager manager;
    return manager;
}

void ToastManager::show(const QString& content, int duration, QWidget* parent)
{
    // Nobody reads a notice over a window that has closed.
    if (parent && WidgetExtension::window_closed(parent)) return;
    // Its close event runs at once and clears info_bar through _on_closed.
    if (info_bar) info_bar->close();
    info_bar = Toast::create(content, duration, parent);
    connect(info_bar, &Toast::closed, this, &ToastManager::_on_closed);
}

void ToastManager::_on_closed() { info_bar = nullptr; }

}  // namespace clavory
