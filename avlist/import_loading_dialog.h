#pragma once
// The modal progress dialog of one import: "Analyzing media", a thin bar, the
// counter "3 / 10 files analyzed" and Cancel. Cancel (or Escape) disables the
// button and emits `cancelled` once; the dialog stays open until the import
// flow closes it at the end of the import.

#include "common/i18n_extensions.h"
#include "components/dialogs/mask_dialog.h"

class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace clavory {

class ImportLoadingDialog : public I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    ImportLoadingDialog(int number_of_files, QWidget* parent);

    int number_of_files() const { return _number_of_files; }
    QString analyzed_label_text(int value) const;
    void update_progress(int value);
    void set_progress(int progress);
    void on_cancel();

    QLabel* import_loading_title_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* analyzed_label = nullptr;
    QPushButton* cancel_btn = nullptr;

signals:
    void cancelled();

protected:
    // Escape asks to cancel, as the button does; it does not close the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void set_content_layout();
    void setup_style_sheet();

    int _number_of_files;
};

}  // namespace clavory
