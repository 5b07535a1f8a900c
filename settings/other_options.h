#pragma once
// The "Other Options" group: whether the channel that carries audio timecode
// is muted on playback and in exports (muteAudioTimeCodeEnabled).

#include "common/i18n_extensions.h"
#include "settings/settings_group_frame.h"

class QCheckBox;

namespace clavory {

class OtherOptions : public I18nWidget<SettingsGroupFrame> {
    Q_OBJECT

public:
    OtherOptions();

    void save() override;
    void reset() override;
    void _retranslate_ui() override;

    QCheckBox* mute_audio_timecode_check_box = nullptr;
};

}  // namespace clavory
