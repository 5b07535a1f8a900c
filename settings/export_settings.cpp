/*
 * Shows the stored export choices in widgets and writes them back only when save() runs; until
 * then edits, and the defaults from reset(), live in the widgets alone. Each combo box lists a
 * rule's values in enum order, so the constructor casts a rule to a row, and save() turns the
 * row's id back into a rule. The boxes get raw pointers to models this class owns, so a model has
 * to stay alive while a box shows it. _retranslate_ui() ends the constructor and builds fresh
 * models each time it runs.
 */
#include "settings/export_settings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "components/custom_combo_box.h"
#include "components/label.h"
#include "settings/metadata_tip_view.h"

namespace clavory {

namespace {

// Log text only. The switch has no default, so a value outside the four cases drops to the last
// line and is logged by number: 9 gives "ExportNameRule.9".
QString name_rule_name(ExportNameRule rule)
{
    switch (rule) {
    case ExportNameRule::VideoName:
        return QStringLiteral("ExportNameRule.VideoName");
    case ExportNameRule::AudioName:
        return QStringLiteral("ExportNameRule.AudioName");
    case ExportNameRule::VideoNameAppendAudioName:
        return QStringLiteral("ExportNameRule.VideoNameAppendAudioName");
    case ExportNameRule::AudioNameAppendVideoName:
        return QStringLiteral("ExportNameRule.AudioNameAppendVideoName");
    }
    return QStringLiteral("ExportNameRule.%1").arg(static_cast<int>(rule));
}

QString metadata_rule_name(ExportMetaDataRule rule)
{
    switch (rule) {
    case ExportMetaDataRule::UseVideoDataOnly:
        return QStringLiteral("ExportMetaDataRule.UseVideoDataOnly");
    case ExportMetaDataRule::UseAudioDataOnly:
        return QStringLiteral("ExportMetaDataRule.UseAudioDataOnly");
    case ExportMetaDataRule::UseAudioButPreserveVideoReel:
        return QStringLiteral("ExportMetaDataRule.UseAudioButPreserveVideoReel");
    case ExportMetaDataRule::MergeAudioVideo:
        return QStringLiteral("ExportMetaDataRule.MergeAudioVideo");
    case ExportMetaDataRule::UseAudioForNonEcistentVideo:
        return QStringLiteral("ExportMetaDataRule.UseAudioForNonEcistentVideo");
    case ExportMetaDataRule::UseVideoForNonEcistentAudio:
        return QStringLiteral("ExportMetaDataRule.UseVideoForNonEcistentAudio");
    }
    return QStringLiteral("ExportMetaDataRule.%1").arg(static_cast<int>(rule));
}

// Numbers the keys from 0 in the order given, so the third key gets id 2 and sits in row 2. The
// texts are translated here and then fixed in the model, which is why a language change needs a
// new model.
std::unique_ptr<ListModel> model_of(std::initializer_list<const char*> keys)
{
    QList<ListItem> items;
    int id = 0;
    for (const char* key : keys) items.append({QVariant(id++), I18nMixin::translate(key)});
    return std::make_unique<ListModel>(items);
}

// The id of the chosen row's pair; `fallback` when nothing is chosen.
int chosen_id(const CustomComboBox* box, int fallback)
{
    const QVariant data = box->current_data(Qt::UserRole);
    // With no row chosen the data holds no ListItem, and the caller's fallback stands in for it.
    if (!data.canConvert<ListItem>()) return fallback;
    return data.value<ListItem>().first.toInt();
}

}  // namespace

// The widgets start with fixed English texts; _retranslate_ui() replaces these at the end. It
// dereferences nearly every widget made here, so a new label has to be created before that call.
ExportSettings::ExportSettings() : I18nWidget<SettingsGroupFrame>(QStringLiteral("Export"))
{
    const SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(20, 20, 15, 20);
    layout->setSpacing(0);
    sync_clips_label = new Label(QStringLiteral("Synchronized Clips"), QStringLiteral("subTitle"));
    layout->addWidget(sync_clips_label);
    layout->addSpacing(10);

    auto* grid_layout = new QGridLayout();
    grid_layout->setHorizontalSpacing(20);
    grid_layout->setVerticalSpacing(10);
    grid_layout->setColumnStretch(1, 1);
    layout->addLayout(grid_layout);

    name_label = new QLabel(QStringLiteral("Name"));
    name_label->setStyleSheet(QStringLiteral("color: #CCCCCC;"));
    grid_layout->addWidget(name_label, 0, 0);
    name_combo_box = new CustomComboBox();
    // The member keeps the model alive; the box is handed only the bare pointer.
    _name_model = name_rules();
    name_combo_box->set_model(_name_model.get());
    // The rule's number serves directly as the row, which holds only while name_rules() lists its
    // keys in enum order.
    name_combo_box->set_current_index(static_cast<int>(settings.name_rule()));
    grid_layout->addWidget(name_combo_box, 0, 1);

    add_suffix_check_box = new QCheckBox();
    add_suffix_check_box->setChecked(settings.add_suffix_enabled());
    grid_layout->addWidget(add_suffix_check_box, 1, 1);

    metadate_label = new QLabel(QStringLiteral("Metadata"));
    metadate_label->setStyleSheet(QStringLiteral("color: #CCCCCC;"));
    grid_layout->addWidget(metadate_label, 2, 0);
    metadata_combo_box = new CustomComboBox();
    metadata_combo_box->setFixedWidth(271);
    _metadata_model = metadata();
    metadata_combo_box->set_model(_metadata_model.get());
    metadata_combo_box->set_current_index(static_cast<int>(settings.metadata_rule()));
    combo_box_group = new MetadataTipView(metadata_combo_box);
    grid_layout->addWidget(combo_box_group, 2, 1);

    layout->addSpacing(20);
    fina_cut_pro_x_label = new Label(QStringLiteral("Final Cut Pro X Export"), QStringLiteral("subTitle"));
    layout->addWidget(fina_cut_pro_x_label);
    auto* prefix_track_layout = new QHBoxLayout();
    prefix_track_layout->setContentsMargins(0, 0, 0, 0);
    prefix_track_layout->setSpacing(20);
    layout->addLayout(prefix_track_layout);
    name_prefix_label = new QLabel(QStringLiteral("Subrole prefix for unnamed tracks"));
    name_prefix_label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 400; color: #CCCCCC;"));
    prefix_track_layout->addWidget(name_prefix_label);
    // maxLength() is left at Qt's default of 32767, so a stored prefix is cut there, and the next
    // save() stores the shortened text.
    track_prefix_input = new QLineEdit();
    // No more than the field takes: a longer stored text (a file edited by hand)
    // would freeze the window as the field lays it out.
    track_prefix_input->setText(settings.prefix().left(track_prefix_input->maxLength()));
    track_prefix_input->setMinimumWidth(139);
    prefix_track_layout->addWidget(track_prefix_input, 1);

    set_layout(layout);
    _retranslate_ui();
    const SyncSettings& stored = ConfigurationManager::instance().sync_settings;
    app_log::info("init export settings, name_rule {} add_suffix {} metadata_rule {} name_prefix {}",
                  name_rule_name(stored.name_rule()), stored.add_suffix_enabled(),
                  metadata_rule_name(stored.metadata_rule()), stored.prefix());
}

// The key order is a contract with ExportNameRule: the four entries get ids 0 to 3. Moving or
// inserting a key without the matching enum change would make save() store a different rule from
// the one the user reads.
std::unique_ptr<ListModel> ExportSettings::name_rules()
{
    return model_of({"setting_name_choose_video", "setting_name_choose_audio", "setting_name_choose_video_audio",
                     "setting_name_choose_audio_video"});
}

// Six entries with ids 0 to 5, tied to ExportMetaDataRule by their order in the same way as the
// name rules.
std::unique_ptr<ListModel> ExportSettings::metadata()
{
    return model_of({"setting_metadata_choose_video_only", "setting_metadata_choose_audio_only",
                     "setting_metadata_choose_video_reel", "setting_metadata_choose_merge",
                     "setting_metadata_choose_none_vedio", "setting_metadata_choose_none_audio"});
}

// Where a box has no choice, chosen_id() returns the number of the rule already stored, so that
// rule is kept. A number that the converter does not turn into a rule skips the setter, also
// leaving the stored rule alone. The check box and the prefix have no such filter and are written
// as they stand, an empty prefix included.
void ExportSettings::save()
{
    SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    if (const auto rule = export_name_rule_from(chosen_id(name_combo_box, static_cast<int>(settings.name_rule()))))
        settings.set_name_rule(*rule);
    settings.set_add_suffix_enabled(add_suffix_check_box->isChecked());
    if (const auto rule =
            export_metadata_rule_from(chosen_id(metadata_combo_box, static_cast<int>(settings.metadata_rule()))))
        settings.set_metadata_rule(*rule);
    settings.set_prefix(track_prefix_input->text());
    // Reads the values back from the settings, so a rule whose setter was skipped is logged as
    // what is still stored.
    app_log::info("save export settings, name_rule {} add_suffix {} metadata_rule {} name_prefix {}",
                  name_rule_name(settings.name_rule()), settings.add_suffix_enabled(),
                  metadata_rule_name(settings.metadata_rule()), settings.prefix());
}

// Touches only the widgets: the first name rule, no suffix, the first metadata rule and "Trk" are
// stored when save() follows, not before.
void ExportSettings::reset()
{
    name_combo_box->set_current_index(0);
    add_suffix_check_box->setChecked(false);
    metadata_combo_box->set_current_index(0);
    track_prefix_input->setText(QStringLiteral("Trk"));
}

void ExportSettings::_retranslate_ui()
{
    set_title(translate("setting_export"));
    sync_clips_label->setText(translate("setting_export_sync_clips_title"));
    name_label->setText(translate("setting_export__name_title"));
    add_suffix_check_box->setText(translate("setting_export_add_sync_info"));
    metadate_label->setText(translate("setting_export__metadata_title"));
    fina_cut_pro_x_label->setText(translate("setting_export_final_cut_title"));
    name_prefix_label->setText(translate("setting_export_final_cut_content"));

    // The lists are rebuilt in the new language; each keeps the row chosen in it,
    // saved or not (the row of an entry is its enum value).
    const int name_row = name_combo_box->current_index();
    // Both rows are read before the models are exchanged, because they are put back by number
    // afterwards.
    const int metadata_row = metadata_combo_box->current_index();
    auto name_model = name_rules();
    auto metadata_model = metadata();
    // The boxes switch to the new models while the old ones still exist; the assignments below
    // then destroy the old ones. Assigning first would leave each box pointing at a deleted model.
    name_combo_box->set_model(name_model.get());
    metadata_combo_box->set_model(metadata_model.get());
    _name_model = std::move(name_model);
    _metadata_model = std::move(metadata_model);
    // A negative row means nothing was chosen and becomes row 0; a chosen row 2 stays row 2, now
    // with its text in the new language.
    name_combo_box->set_current_index(name_row < 0 ? 0 : name_row);
    metadata_combo_box->set_current_index(metadata_row < 0 ? 0 : metadata_row);
}

}  // namespace clavory
