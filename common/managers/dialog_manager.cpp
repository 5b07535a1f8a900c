/*
 * Each key maps to a list of registrations, and a key leaves the map together with its last one,
 * which lets the header answer both queries from the map alone. An entry pairs a guarded pointer
 * with a plain address, so a dialog that is gone can be told from a new one at the same address.
 */
#include "common/managers/dialog_manager.h"

#include <algorithm>

#include <QDialog>

namespace clavory {

DialogManager& DialogManager::instance()
{
    static DialogManager manager;
    return manager;
}

void DialogManager::register_dialog(const QString& key, QDialog* dialog)
{
    auto& entries = _dialogs[key];
    // Both must match: the guarded pointer turns null when its dialog is destroyed. A null dialog
    // is added every time.
    const bool counted = dialog && std::any_of(entries.begin(), entries.end(), [dialog](const Entry& entry) {
                             return entry.address == dialog && entry.dialog == dialog;
                         });
    if (!counted) entries.push_back({dialog, dialog});
}

void DialogManager::unregister(const QString& key, const QDialog* dialog)
{
    const auto found = _dialogs.find(key);
    if (found == _dialogs.end()) return;
    auto& entries = found->second;
    // A live entry first: a dialog gone without unregistering may have left one
    // at the same address.
    auto entry = std::find_if(entries.begin(), entries.end(), [dialog](const Entry& candidate) {
        return candidate.address == dialog && candidate.dialog == dialog;
    });
    if (entry == entries.end())
        entry = std::find_if(entries.begin(), entries.end(),
                             [dialog](const Entry& candidate) { return candidate.address == dialog; });
    if (entry == entries.end()) return;
    entries.erase(entry);
    if (entries.empty()) _dialogs.erase(found);
}

void DialogManager::unregister(const QString& key)
{
    const auto found = _dialogs.find(key);
    if (found == _dialogs.end()) return;
    // Needs a non-empty list, which holds because emptied keys are erased.
    found->second.pop_back();
    if (found->second.empty()) _dialogs.erase(found);
}

}  // namespace clavory
