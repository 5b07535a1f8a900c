/*
 * Shows the stored audio timecode switch as a check box and stores its state when save() runs.
 * Ticking the box or calling reset() changes only the widget, so a choice that is not saved leaves
 * the setting as it was.
 */
#include "settings/import_settings.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "components/label.h"

namespace clavory {

ImportSettings::ImportSettings() : I18nWidget<SettingsGroupFrame>(QStringLiteral("Import"))
{
    const SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    auto* layout = new QVBoxLayout();
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    audio_timecode_label = new Label(QStringLiteral("Audio Timecode"), QStringLiteral("subTitle"));
    layout->addWidget(audio_timecode_label);
    layout->addSpacing(9);
    read_audio_timecode_check_box = new QCheckBox();
    read_audio_timecode_check_box->setChecked(settings.audio_time_code_enabled());
    layout->addWidget(read_audio_timecode_check_box);
    layout->addSpacing(90);
    set_layout(layout);
    // Has to follow the creation of the label and the check box, since it sets the texts of both;
    // the check box has none until then.
    _retranslate_ui();
    app_log::info("import settings init, read_audio_timecode {}",
                  ConfigurationManager::instance().sync_settings.audio_time_code_enabled());
}

void ImportSettings::save()
{
    const bool checked = read_audio_timecode_check_box->isChecked();
    app_log::info("save import settings, read_audio_timecode {}", checked);
    ConfigurationManager::instance().sync_settings.set_audio_time_code_enable(checked);
}

// The default is on, unlike the unchecked state a new QCheckBox starts with, so it is set
// explicitly.
void ImportSettings::reset() { read_audio_timecode_check_box->setChecked(true); }

void ImportSettings::_retranslate_ui()
{
    set_title(translate("setting_import"));
    audio_timecode_label->setText(translate("setting_import_audiotc_tilel"));
    read_audio_timecode_check_box->setText(translate("setting_import_audiotc_content"));
}

}  // namespace clavory
