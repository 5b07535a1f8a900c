#pragma once
// The "Import" group: whether the library reads each file's audio timecode
// while it imports it (audioTimeCodeEnabled).

#include "common/i18n_extensions.h"
#include "settings/settings_group_frame.h"

class QCheckBox;

namespace clavory {

class Label;

class ImportSettings : public I18nWidget<SettingsGroupFrame> {
    Q_OBJECT

public:
    ImportSettings();

    void save() override;
    void reset() override;
    void _retranslate_ui() override;

    Label* audio_timecode_label = nullptr;
    QCheckBox* read_audio_timecode_check_box = nullptr;
};

}  // namespace clavory
