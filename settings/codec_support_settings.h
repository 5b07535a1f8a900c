#pragma once
// The fold-out "Codec Support" section of the sync settings page: what this
// build reads media with, as the library reports it at run time (the FFmpeg
// version, the R3D SDK's state, FFmpeg's MXF reader), and the one codec choice:
// which audio tracks of MXF files are imported (mxfImportAudioType).

#include <QList>
#include <QPair>
#include <QString>

#include "common/i18n_extensions.h"
#include <QFrame>

namespace clavory {

class Label;
class MetadataComboBox;
struct ImporterState;

class CodecSupportSettings : public I18nWidget<QFrame> {
    Q_OBJECT

public:
    CodecSupportSettings();

    // The four MXF choices, id = MXFImportAudioType value, texts in the current language.
    static QList<QPair<int, QString>> metadata();
    // What the importer rows say for a state: R3D, FFmpeg, MXF.
    static QString r3d_text(const ImporterState& state);
    static QString ffmpeg_text(const ImporterState& state);
    static QString mxf_text(const ImporterState& state);

    void save();
    void reset();
    void _retranslate_ui() override;

    Label* red_importer_label = nullptr;
    Label* r3d_api_info_label = nullptr;
    Label* video_formats_label = nullptr;
    Label* video_format_info_label = nullptr;
    Label* mix_importer_label = nullptr;
    Label* mix_importer_info_label = nullptr;
    Label* metadata_label = nullptr;
    MetadataComboBox* metadata_combo_box = nullptr;

private:
    void _setup_ui();
    void _set_style_sheet();
    void _show_importer_state();
};

}  // namespace clavory
