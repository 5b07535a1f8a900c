/*
 * Turns a failed settings save into a message box and passes a successful one over silently.
 */
#include "settings/unsaved_settings_notice.h"

#include <QWidget>

#include "common/i18n_extensions.h"
#include "components/dialogs/message_box.h"

namespace clavory {

MessageBox* show_unsaved_settings_notice(QWidget* window, const SettingsSaveResult& result)
{
    // Null therefore has two meanings, and callers must check before using it.
    if (result.saved() || !window) return nullptr;
    return MessageBox::show_write_failure(window, I18nMixin::translate("setting_save_failed"), result.file,
                                          result.reason);
}

}  // namespace clavory
