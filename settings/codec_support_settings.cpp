#include "settings/codec_support_settings.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "common/vantor_wrapper.h"
#include "components/label.h"
#include "components/metadata_combo_box.h"

namespace clavory {

namespace {

QString mxf_type_name(MXFImportAudioType type)
{
    switch (type) {
    case MXFImportAudioType::All:
        return QStringLiteral("MXFImportAudioType.All");
    case MXFImportAudioType::OneToTwo:
        return QStringLiteral("MXFImportAudioType.OneToTwo");
    case MXFImportAudioType::OneToFour:
        return QStringLiteral("MXFImportAudioType.OneToFour");
    case MXFImportAudioType::OneToEight:
        return QStringLiteral("MXFImportAudioType.OneToEight");
    }
    return QStringLiteral("MXFImportAudioType.%1").arg(static_cast<int>(type));
}

Label* content_label()
{
    auto* label = new Label(QString(), QStringLiteral("content"));
    // The texts come from the library and the system: shown as they are.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

CodecSupportSettings::CodecSupportSettings() : I18nWidget<QFrame>(nullptr)
{
    _set_style_sheet();
    _setup_ui();
}

QList<QPair<int, QString>> CodecSupportSettings::metadata()
{
    return {
        {static_cast<int>(MXFImportAudioType::All), translate("setting_codec_metadata_all_tracks")},
        {static_cast<int>(MXFImportAudioType::OneToTwo), translate("setting_codec_metadata_tracks_12")},
        {static_cast<int>(MXFImportAudioType::OneToFour), translate("setting_codec_metadata_tracks_14")},
        {static_cast<int>(MXFImportAudioType::OneToEight), translate("setting_codec_metadata_tracks_18")},
    };
}

QString CodecSupportSettings::r3d_text(const ImporterState& state)
{
    // The library's reason (where it looked, what failed) goes to the log; the
    // user reads what it means.
    return state.r3d_status == 0 ? QStringLiteral("R3D SDK loaded") : QStringLiteral("R3D support is not installed");
}

QString CodecSupportSettings::ffmpeg_text(const ImporterState& state)
{
    return QStringLiteral("FFmpeg %1").arg(state.ffmpeg_version);
}

QString CodecSupportSettings::mxf_text(const ImporterState& state)
{
    return QStringLiteral("FFmpeg %1 MXF demuxer").arg(state.ffmpeg_version);
}

void CodecSupportSettings::_setup_ui()
{
    auto* layout = new QGridLayout(this);
    layout->setVerticalSpacing(15);
    // The captions stand apart from their fields.
    layout->setHorizontalSpacing(20);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setColumnStretch(1, 1);

    red_importer_label = new Label(QString(), QStringLiteral("field"));
    r3d_api_info_label = content_label();
    video_formats_label = new Label(QString(), QStringLiteral("field"));
    video_format_info_label = content_label();
    mix_importer_label = new Label(QString(), QStringLiteral("field"));
    mix_importer_info_label = content_label();
    layout->addWidget(red_importer_label, 0, 0);
    layout->addWidget(r3d_api_info_label, 0, 1);
    layout->addWidget(video_formats_label, 1, 0);
    layout->addWidget(video_format_info_label, 1, 1);
    layout->addWidget(mix_importer_label, 2, 0);
    layout->addWidget(mix_importer_info_label, 2, 1);

    metadata_label = new Label(QString(), QStringLiteral("field"));
    metadata_combo_box = new MetadataComboBox(metadata(), this);
    const MXFImportAudioType stored = ConfigurationManager::instance().sync_settings.mxf_import_audio_type();
    metadata_combo_box->set_check_id(static_cast<int>(stored));
    auto* metadata_layout = new QHBoxLayout();
    metadata_layout->setContentsMargins(0, 0, 0, 0);
    metadata_layout->setSpacing(19);
    metadata_layout->addWidget(metadata_label);
    metadata_layout->addWidget(metadata_combo_box, 1);
    layout->addLayout(metadata_layout, 3, 1);

    _retranslate_ui();
    app_log::info("init codec settings, mxf_import_audio_type {}", mxf_type_name(stored));
    const ImporterState state = VantorWrapper::instance().importer_state();
    if (state.r3d_status != 0)
        app_log::info("codec settings, R3D SDK not available, status {} reason {}", state.r3d_status, state.r3d_reason);
}

void CodecSupportSettings::_set_style_sheet()
{
    setStyleSheet(QStringLiteral(
        "clavory--CodecSupportSettings { background: rgba(64, 64, 64, 1); border-radius: 8px; }\n"
        "clavory--Label[style=\"field\"] { color: rgba(140, 140, 140, 1); font-size: 16px; font-weight: 700; }\n"
        "clavory--Label[style=\"content\"] { background: rgba(77, 77, 77, 1); border-radius: 8px; "
        "padding: 12px 0px 10px 17px; font-size: 14px; color: rgba(140, 140, 140, 1); }"));
}

void CodecSupportSettings::_show_importer_state()
{
    const ImporterState state = VantorWrapper::instance().importer_state();
    r3d_api_info_label->setText(r3d_text(state));
    video_format_info_label->setText(ffmpeg_text(state));
    mix_importer_info_label->setText(mxf_text(state));
}

void CodecSupportSettings::save()
{
    const int id = metadata_combo_box->check_id();
    app_log::info("save codec settings, mxf_import_audio_type {}", id);
    if (const auto type = mxf_import_audio_type_from(id))
        ConfigurationManager::instance().sync_settings.set_mxf_import_audio_type(*type);
}

void CodecSupportSettings::reset() { metadata_combo_box->set_check_id(0); }

void CodecSupportSettings::_retranslate_ui()
{
    red_importer_label->setText(translate("setting_codec_red_importer_title"));
    // This build decodes everything but R3D clips through FFmpeg, a name that
    // is not translated.
    video_formats_label->setText(QStringLiteral("FFmpeg"));
    mix_importer_label->setText(translate("setting_codec_mxf_import_title"));
    metadata_label->setText(translate("setting_export__metadata_title"));
    _show_importer_state();
    metadata_combo_box->set_items(metadata());
}

}  // namespace clavory
