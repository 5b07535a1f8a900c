#pragma once
// The "Synchronisation Behavior" group: whether the library sets sync groups by
// itself (autoSetSyncGroupsEnabled) and whether the synced timeline keeps the
// gaps between clips (linearTimelineModeEnabled), with a tip on the latter.

#include "common/i18n_extensions.h"
#include "settings/settings_group_frame.h"

class QCheckBox;

namespace clavory {

class LinearTimeModeTipView;

class SynchronisationBehaviorSettings : public I18nWidget<SettingsGroupFrame> {
    Q_OBJECT

public:
    SynchronisationBehaviorSettings();

    void save() override;
    void reset() override;
    void _retranslate_ui() override;

    QCheckBox* auto_set_groups_check_box = nullptr;
    QCheckBox* linear_time_mode_check_box = nullptr;
    LinearTimeModeTipView* group = nullptr;
};

}  // namespace clavory
