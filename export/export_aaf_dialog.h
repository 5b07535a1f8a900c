#pragma once
// The AAF export form: file name, colour tags (macOS), folder, the kind of AAF
// (AMA link or batch import) and the project frame rate, preselected from the
// imported media. Export checks the entries, opens the progress dialog over it
// and writes the last sync result through the library on a worker thread;
// OK on the progress dialog closes both.

#include <memory>

#include <QString>

#include "common/i18n_extensions.h"
#include "components/dialogs/mask_dialog.h"
#include "export/frame_rate_list_model.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace clavory {

class CustomComboBox;
class ExportProgressDialog;
class Label;
class MultiSelectionCombox;
class ToastManager;

class ExportAAFDialog : public I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    explicit ExportAAFDialog(QWidget* parent);
    ~ExportAAFDialog() override;

    void setup_ui();
    void _retranslate_ui() override;
    void select_location();
    void on_export();
    void on_cancel();
    void on_loading_ok();

    const QString& directory() const { return _directory; }
    const FrameRateListModel& frame_rates_model() const { return *_frame_rates_model; }
    // The progress dialog of the running export, while it shows.
    ExportProgressDialog* progress_dialog() const { return _progress.data(); }

    Label* file_name_label = nullptr;
    QLineEdit* file_name_input = nullptr;
    Label* tags_label = nullptr;                     // macOS only
    MultiSelectionCombox* tag_combo_box = nullptr;  // macOS only
    Label* location_label = nullptr;
    QPushButton* select_folder_button = nullptr;
    Label* aaf_type_label = nullptr;
    CustomComboBox* aaf_type_combo_box = nullptr;
    Label* frame_rate_label = nullptr;
    CustomComboBox* frame_rates_combo_box = nullptr;
    QCheckBox* include_synced_subclips = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* export_btn = nullptr;

private:
    void _init_data();
    void _set_style_sheet();

    QString _directory;
    ToastManager* _info_bar_manager;
    std::unique_ptr<FrameRateListModel> _frame_rates_model;
    QPointer<ExportProgressDialog> _progress;
};

}  // namespace clavory
