#include "common/managers/dialog_manager.h"

#include <QDialog>

namespace clavory {

DialogManager& DialogManager::instance()
{
    static DialogManager manager;
    return manager;
}

void DialogManager::register_dialog(const QString& key, QDialog* dialog) { _dialogs[key] = dialog; }

void DialogManager::unregister(const QString& key) { _dialogs.erase(key); }

}  // namespace clavory
