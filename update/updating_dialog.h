#pragma once
// The in-place update in a modal dialog: a thin bar and a percentage while it
// runs, Reopen after a success, Close and Retry after a failure. Closing the
// dialog (Escape included) during a run lets the run finish on its own thread.

#include <QPointer>

#include "common/i18n_extensions.h"
#include "common/models/update_information.h"
#include "components/dialogs/mask_dialog.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace clavory {

class Updater;
class UpdateThread;

class UpdatingDialog : public I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    // `updater` null: the process's updater.
    UpdatingDialog(UpdateInformation update_info, QWidget* parent, Updater* updater = nullptr);
    ~UpdatingDialog() override;

    // Starts one update run.
    void _update();
    void _on_progress_changed(int progress, const QString& message);
    void _completed(bool succeed, const QString& message);
    void _retry();
    void _cancel();

    QProgressBar* _progress = nullptr;
    QLabel* _progress_label = nullptr;
    QFrame* bottom_frame = nullptr;
    QPushButton* _restart_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* retry_button = nullptr;
    QPointer<UpdateThread> thread;

private:
    void _setup_ui();
    void _set_style_sheet();
    void _set_error_style(bool error);

    UpdateInformation _update_info;
    Updater& _updater;
};

}  // namespace clavory
