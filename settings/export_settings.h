#pragma once
// The "Export" group: how synced clips are named (exportNameRule), whether a
// sync-info suffix is added (addSuffixEnabled), whose metadata they carry
// (exportMetadataRule, with a tip) and the subrole prefix of unnamed tracks in
// Final Cut Pro X exports (prefix).

#include <memory>

#include "common/i18n_extensions.h"
#include "common/models/list_model.h"
#include "settings/settings_group_frame.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace clavory {

class CustomComboBox;
class Label;
class MetadataTipView;

class ExportSettings : public I18nWidget<SettingsGroupFrame> {
    Q_OBJECT

public:
    ExportSettings();

    // New models, texts in the current language; the row of each entry is its
    // enum value.
    static std::unique_ptr<ListModel> name_rules();
    static std::unique_ptr<ListModel> metadata();

    void save() override;
    void reset() override;
    // Also rebuilds both lists in the new language; every widget keeps its
    // choice, saved or not.
    void _retranslate_ui() override;

    Label* sync_clips_label = nullptr;
    QLabel* name_label = nullptr;
    CustomComboBox* name_combo_box = nullptr;
    QCheckBox* add_suffix_check_box = nullptr;
    QLabel* metadate_label = nullptr;
    CustomComboBox* metadata_combo_box = nullptr;
    MetadataTipView* combo_box_group = nullptr;
    Label* fina_cut_pro_x_label = nullptr;
    QLabel* name_prefix_label = nullptr;
    QLineEdit* track_prefix_input = nullptr;

private:
    // The models the lists show now; replaced on every language change.
    std::unique_ptr<ListModel> _name_model;
    std::unique_ptr<ListModel> _metadata_model;
};

}  // namespace clavory
