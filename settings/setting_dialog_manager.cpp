/*
 * Runs the settings dialog in a nested event loop and remembers it while it is open. Because
 * exec() blocks inside _show(), another request can arrive before the first has returned; it then
 * finds the remembered dialog and only turns its page.
 */
#include "settings/setting_dialog_manager.h"

#include <QEvent>

#include "settings/settings_dialog.h"

namespace clavory {

SettingDialogManager& SettingDialogManager::instance()
{
    static SettingDialogManager manager;
    return manager;
}

SettingsDialog* SettingDialogManager::dialog() const
{
    return _dialog && !_dialog->closed() ? _dialog.data() : nullptr;
}

template <typename Turn>
void SettingDialogManager::_show(QWidget* parent, Turn turn, bool turn_new)
{
    if (SettingsDialog* open = dialog()) {
        (open->*turn)();
        return;
    }
    // Guarded, because the dialog deletes itself when it ends. The comparison after exec() then
    // leaves a newer dialog in `_dialog` alone.
    QPointer<SettingsDialog> created = new SettingsDialog(parent);
    // Must be set before exec(), or a request from within its event loop would open a second
    // dialog.
    _dialog = created;
    created->installEventFilter(this);
    if (turn_new) (created->*turn)();
    created->exec();
    // However it ended (Escape too), this dialog is gone for the manager.
    if (_dialog == created) _dialog = nullptr;
}

// No turn for a new dialog: it starts on the sync page by default.
void SettingDialogManager::show_dialog(QWidget* parent) { _show(parent, &SettingsDialog::go_to_sync, false); }
void SettingDialogManager::show_system(QWidget* parent) { _show(parent, &SettingsDialog::go_to_system, true); }
void SettingDialogManager::show_feedback(QWidget* parent) { _show(parent, &SettingsDialog::go_to_feedback, true); }

bool SettingDialogManager::eventFilter(QObject* a0, QEvent* a1)
{
    if (a1->type() == QEvent::Close && _dialog && a0 == _dialog.data()) _dialog = nullptr;
    return QObject::eventFilter(a0, a1);
}

}  // namespace clavory
