#pragma once
// The modal dialog every timeline export shows while the library writes: the
// title, a waiting icon, the file name, a paced percentage (one step per 10 ms,
// held at 99 % until the run reports success, then on to 100 %), a "Detailed
// Information" toggle over the settings summary, and OK. A failure stops the
// bar, shows "Export failed. Please try again." and the reason. OK closes the
// dialog at any time and emits completed(); the export goes on unseen.
//
// A run reports through its ExportRunNotifier (connect_run), whose signals
// arrive queued; once the dialog is closed and deleted they are dropped.

#include <atomic>

#include <QPointer>
#include <QString>
#include <QTimer>

#include "common/i18n_extensions.h"
#include "components/dialogs/mask_dialog.h"

class QLabel;
class QProgressBar;

namespace clavory {

class ExportRunNotifier;
class ToggleButton;

class ExportProgressDialog : public I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    ExportProgressDialog(const QString& file_name, const QString& detail, const QString& export_path,
                         QWidget* parent);

    void set_title(const QString& title);
    QString title() const;

    bool is_completed() const { return _completed.load(); }
    void set_completed(bool completed) { _completed.store(completed); }
    bool has_failed() const { return _failed; }

    int progress() const;
    void set_progress(int progress);
    void set_detail(const QString& detail);

    QString file_name() const { return _file_name; }
    QString export_path() const { return _export_path; }
    QString detail_text() const;
    QString failure_reason() const;
    bool detail_visible() const;

    // Wires the run's notices to this dialog (queued from the worker).
    void connect_run(ExportRunNotifier* notifier);

    void set_file_name(const QString& name);
    void set_export_path(const QString& path);

    // The filled summary of the export, for the path held now.
    QString _build_detail_text() const;

    // Tests step the bar without waiting for the timer.
    void change_progress();
    bool timer_active() const { return _timer.isActive(); }

signals:
    void completed();
    void failed(const QString& reason);
    void file_name_changed(const QString& file_name);
    void export_path_changed(const QString& path);

public slots:
    void on_ok();

private:
    void set_content_layout();
    void set_stylesheet();
    void on_progress_changed();
    void show_or_close_detail();
    void _show_failure(const QString& reason);

    QString _file_name;
    QString _export_path;
    std::atomic<bool> _completed{false};
    bool _failed = false;
    QTimer _timer;

    QLabel* _title_label = nullptr;
    QLabel* file_name_label = nullptr;
    QLabel* progress_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    ToggleButton* show_detail_button = nullptr;
    QLabel* detail_text_area = nullptr;
    QLabel* _reason_label = nullptr;
    QString _reason;
};

}  // namespace clavory
