#include "settings/unsaved_settings_notice.h"

#include <QDir>
#include <QWidget>

#include "common/i18n_extensions.h"
#include "components/dialogs/message_box.h"

namespace clavory {

MessageBox* show_unsaved_settings_notice(QWidget* window, const SettingsSaveResult& result)
{
    if (result.saved() || !window) return nullptr;
    auto* box = new MessageBox(window, I18nMixin::translate("setting_save_failed") + QStringLiteral("\n\n") +
                                           QDir::toNativeSeparators(result.file) + QLatin1Char('\n') +
                                           result.reason);
    box->show();
    return box;
}

}  // namespace clavory
