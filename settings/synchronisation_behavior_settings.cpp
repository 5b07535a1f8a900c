/*
 * Binds two check boxes to two flags of the shared sync settings. The constructor fills the boxes
 * from the stored flags, after which edits live in the widgets alone. save() copies both boxes
 * back into the settings object in memory and writes no file itself, while reset() touches the
 * boxes only, so a reset is stored by nothing until save() runs.
 */
#include "settings/synchronisation_behavior_settings.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "settings/linear_time_mode_tip_view.h"

namespace clavory {

SynchronisationBehaviorSettings::SynchronisationBehaviorSettings()
    : I18nWidget<SettingsGroupFrame>(QStringLiteral("Synchronisation Behavior"))
{
    const SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(20, 20, 26, 40);
    layout->setSpacing(20);
    layout->setAlignment(Qt::AlignTop);
    auto_set_groups_check_box = new QCheckBox();
    auto_set_groups_check_box->setChecked(settings.auto_set_groups_enabled());
    layout->addWidget(auto_set_groups_check_box);
    linear_time_mode_check_box = new QCheckBox();
    linear_time_mode_check_box->setChecked(settings.linear_timeline_mode_enabled());
    // The tip view receives the check box and only the view joins this layout, so the box is not
    // added here a second time.
    group = new LinearTimeModeTipView(linear_time_mode_check_box);
    group->set_placement(ToolTipPlacement::Bottom);
    layout->addWidget(group);
    set_layout(layout);
    // Must follow the creation of both check boxes, because _retranslate_ui() dereferences them;
    // they have no text until it runs.
    _retranslate_ui();
    const SyncSettings& stored = ConfigurationManager::instance().sync_settings;
    app_log::info("init sync behavior settings, auto_set_groups {} linear_time_mode {}",
                  stored.auto_set_groups_enabled(), stored.linear_timeline_mode_enabled());
}

void SynchronisationBehaviorSettings::save()
{
    const bool auto_set_groups = auto_set_groups_check_box->isChecked();
    const bool linear_time_mode = linear_time_mode_check_box->isChecked();
    app_log::info("save sync behavior settings, auto_set_groups {} linear_time_mode {}", auto_set_groups,
                  linear_time_mode);
    SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    settings.set_auto_set_groups_enabled(auto_set_groups);
    settings.set_linear_timeline_mode_enabled(linear_time_mode);
}

// The defaults are written out here rather than read from the settings: automatic groups on,
// linear mode off. The stored flags may differ until save().
void SynchronisationBehaviorSettings::reset()
{
    auto_set_groups_check_box->setChecked(true);
    linear_time_mode_check_box->setChecked(false);
}

void SynchronisationBehaviorSettings::_retranslate_ui()
{
    set_title(translate("setting_sync_behavior"));
    auto_set_groups_check_box->setText(translate("setting_sync_behavior_auto_groups"));
    linear_time_mode_check_box->setText(translate("setting_sync_behavior_mode"));
}

}  // namespace clavory
