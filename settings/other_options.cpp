/*
 * Shows one flag of the shared sync settings as a check box. The flag is read once, at
 * construction, and written back in save(); in between, a click or a reset() lives in the check
 * box alone.
 */
#include "settings/other_options.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"

namespace clavory {

OtherOptions::OtherOptions() : I18nWidget<SettingsGroupFrame>(QStringLiteral("Other Options"))
{
    const SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(23, 18, 0, 18);
    mute_audio_timecode_check_box = new QCheckBox();
    mute_audio_timecode_check_box->setChecked(settings.mute_audio_timecode_enabled());
    layout->addWidget(mute_audio_timecode_check_box, 0, Qt::AlignLeft);
    set_layout(layout);
    // Replaces the title given to the base class and labels the check box, so it must come after
    // the box is created.
    _retranslate_ui();
    app_log::info("init other options, mute_audio_timecode {}",
                  ConfigurationManager::instance().sync_settings.mute_audio_timecode_enabled());
}

void OtherOptions::save()
{
    const bool checked = mute_audio_timecode_check_box->isChecked();
    app_log::info("save other options, mute_audio_timecode {}", checked);
    // SyncSettingsPage::done() calls ConfigurationManager::save() after this, so the stored
    // settings include the new value.
    ConfigurationManager::instance().sync_settings.set_mute_audio_timecode_enabled(checked);
}

// The default is on, whatever the model holds; the model takes it over only with a later save().
void OtherOptions::reset() { mute_audio_timecode_check_box->setChecked(true); }

void OtherOptions::_retranslate_ui()
{
    set_title(translate("setting_other_options_title"));
    mute_audio_timecode_check_box->setText(translate("setting_other_options_content"));
}

}  // namespace clavory
