#pragma once
// The XML-family export form: Premiere Pro CC and Final Cut Pro 7 (xmeml),
// DaVinci Resolve and FCPXML 1.7 / 1.6 / 1.5. The project frame rate, audio
// rate and video size are preselected from the imported media; the size
// fields decide the exported size (choosing a row fills them, typing switches
// to "Custom"). Export checks the form, opens the progress dialog and writes
// through the library on a worker thread; FCPXML is staged and its asset URLs
// repaired before it replaces the target.

#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QString>

#include "common/i18n_extensions.h"
#include "components/dialogs/mask_dialog.h"
#include "export/export_models.h"
#include "export/resolutions.h"
#include "export/xml_format.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace clavory {

class CustomComboBox;
class ExportProgressDialog;
class Label;
class ListModel;
class MultiSelectionCombox;
class ToastManager;

class ExportXmlDialog : public I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    explicit ExportXmlDialog(QWidget* parent);
    ~ExportXmlDialog() override;

    void setup_ui();
    void _retranslate_ui() override;
    void select_location();
    void on_cancel();
    void on_export();
    void on_loading_ok();
    void xml_format_changed();
    void show_tooltip();
    void video_format_selection_changed();
    void video_resolution_edited();

    std::optional<ResolutionOption> _current_resolution_option() const;
    int _custom_resolution_index() const;
    void _set_resolution_fields(int width, int height);
    void _refresh_video_format_model(bool preserve_selection = false);

    const QString& directory() const { return _directory; }
    const ResolutionOption& auto_resolution() const { return _auto_resolution; }
    const QList<ResolutionOption>& video_formats() const;
    const QList<AudioFormatRow>& audio_formats() const { return _audio_formats_model->formats(); }
    const QList<FrameRateRow>& frame_rates() const { return _frame_rates_model->frame_rates(); }
    XmlFormat current_format() const;
    ExportProgressDialog* progress_dialog() const { return _progress.data(); }

    Label* file_name_label = nullptr;
    QLineEdit* file_name_input = nullptr;
    Label* tags_label = nullptr;                     // macOS only
    MultiSelectionCombox* tag_combo_box = nullptr;  // macOS only
    Label* location_label = nullptr;
    QPushButton* select_folder_button = nullptr;
    Label* xml_label = nullptr;
    CustomComboBox* xml_format_combox = nullptr;
    QCheckBox* open_in_final_cut_pro_x = nullptr;
    QCheckBox* include_synced_subclips = nullptr;
    QPushButton* help_button = nullptr;
    Label* frame_rate_label = nullptr;
    CustomComboBox* project_frame_rate_combox = nullptr;
    Label* project_video_format_label = nullptr;
    CustomComboBox* video_format_combox = nullptr;
    QSpinBox* video_width_input = nullptr;
    QSpinBox* video_height_input = nullptr;
    Label* audio_format_label = nullptr;
    CustomComboBox* audio_format_combox = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* export_button = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* _create_resolution_input();
    void _init_data();
    void _set_style_sheet();

    std::unique_ptr<FrameRateListModel> _frame_rates_model;
    std::unique_ptr<AudioFormatListModel> _audio_formats_model;
    std::unique_ptr<VideoFormatListModel> _video_formats_model;
    std::unique_ptr<ListModel> _xml_formats_model;
    QString _directory;
    QList<ResolutionOption> _source_resolutions;
    ResolutionOption _auto_resolution;
    bool _setting_resolution_fields = false;
    std::unique_ptr<ToastManager> _toast_manager;
    QPointer<ExportProgressDialog> _progress;
};

}  // namespace clavory
