/*
 * Collects the settings of an AAF export and runs it with a progress dialog on top. The
 * constructor builds the form and then preselects a frame rate from the loaded media. on_export
 * checks the entries, copies them into locals and hands them to export_aaf on a worker, which
 * reports back through the notifier's signals and posts GUI work to the GUI thread.
 */
#include "export/export_aaf_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/data_collect/data_collector.h"
#include "common/utils/file_names.h"
#include "common/utils/platform.h"
#include "common/validator.h"
#include "common/vantor_wrapper.h"
#include "components/combo_styled_item_delegate.h"
#include "components/custom_combo_box.h"
#include "components/elided_text_button.h"
#include "components/horizontal_line.h"
#include "components/label.h"
#include "components/notices/toast_manager.h"
#include "export/export_folder_chooser.h"
#include "export/export_models.h"
#include "export/export_progress_dialog.h"
#include "export/export_run.h"
#include "export/export_run_notifier.h"
#include "export/multi_selection_combox.h"

namespace clavory {

namespace {

// Ten significant digits without trailing zeros: 25.0 becomes "25" and 23.976 stays "23.976".
QString decimal(double value) { return QString::number(value, 'g', 10); }

// Writes the AAF file of the last sync result; runs on the export worker.
void export_aaf(const std::shared_ptr<ExportRunNotifier>& notifier, const QString& directory,
                const QString& file_name, double frame_rate, bool is_df, int aaf_type, const QList<ExportTag>& tags)
{
    app_log::info("export aaf, file_name {} frame_rate {} is_df {}", file_name.toStdString(),
                  decimal(frame_rate).toStdString(), is_df ? "True" : "False");
    // Posted because this function runs on the worker. The save below does not wait for it and
    // gets the rate as its own argument.
    post_to_gui([frame_rate] { VantorWrapper::instance().set_fps(frame_rate); });

    const QString target = generate_unique_file_name(QDir(directory).filePath(file_name));
    // The progress dialog was built with the name the user typed; these two signals give it the
    // name and path really used, which can differ.
    emit notifier->file_name_changed(QFileInfo(target).fileName());
    emit notifier->export_path_changed(target);

    bool saved = false;
    QString reason;
    try {
        // If this throws, saved stays false and the exception's text becomes the reason, ahead of
        // the library's last error.
        saved = VantorWrapper::instance().save_as_aaf(target, frame_rate, is_df, aaf_type);
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    }
    // The library answers success or failure; a file must stand there too.
    const bool succeeded = saved && export_file_written(target);
    // Success and failure are both recorded, on the GUI thread.
    post_to_gui([succeeded] { DataCollector::instance().export_aaf(succeeded); });
    if (!succeeded) {
        app_log::info("fail to save as aaf, {}", QFileInfo(target).fileName().toStdString());
        // A refused save carries the library's own reason; it names the file.
        if (reason.isEmpty() && !saved) reason = VantorWrapper::instance().last_export_error();
        // Last resort, so that failed never goes out with an empty reason; the text tells a
        // missing file after a reported success from a plain refusal.
        if (reason.isEmpty()) {
            reason = saved ? QStringLiteral("The library reported success but wrote no file.")
                           : QStringLiteral("The library could not write the AAF file.");
        }
        emit notifier->failed(reason);
        return;
    }
    app_log::info("succeed to save as aaf, {}", QFileInfo(target).fileName().toStdString());
    // Tagged only once the file is known to exist, and before success is announced.
    tag_exported_file(target, tags);
    emit notifier->succeeded();
}

}  // namespace

ExportAAFDialog::ExportAAFDialog(QWidget* parent)
    : I18nWidget<MaskDialog>(parent), _info_bar_manager(&ToastManager::instance())
{
    // The order matters: _init_data selects a row in the combo box and model that setup_ui
    // creates.
    setup_ui();
    _init_data();
    _set_style_sheet();
}

ExportAAFDialog::~ExportAAFDialog() = default;

void ExportAAFDialog::setup_ui()
{
    auto* root = new QVBoxLayout;
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* form = new QGridLayout;
    form->setColumnStretch(0, 35);
    form->setColumnStretch(1, 65);
    form->setVerticalSpacing(15);
    form->setHorizontalSpacing(16);
    int row = 0;

    // The rows below continue from the number build returns.
    row = _target.build(form, QStringLiteral("Orvane AAF 1"));
    connect(_target.select_folder_button, &QPushButton::clicked, this, &ExportAAFDialog::select_location);

    form->setRowMinimumHeight(row, 11);
    form->addWidget(new HorizontalLine, row++, 0, 1, 2);

    form->setRowMinimumHeight(row, 40);
    aaf_type_label = new Label;
    form->addWidget(aaf_type_label, row, 0);
    aaf_type_combo_box = new CustomComboBox;
    // The order of the entries matters: on_export passes the selected index on as aaf_type, 0 for
    // AMA Link and 1 for Batch Import.
    aaf_type_combo_box->add_items(
        {QStringLiteral("AAF for Avid MC (AMA Link)"), QStringLiteral("AAF for Avid MC (Batch Import)")});
    aaf_type_combo_box->set_item_delegate(new ComboStyledItemDelegate(aaf_type_combo_box));
    form->addWidget(aaf_type_combo_box, row++, 1);

    form->setRowMinimumHeight(row, 40);
    frame_rate_label = new Label;
    form->addWidget(frame_rate_label, row, 0);
    frame_rates_combo_box = new CustomComboBox;
    frame_rates_combo_box->set_popup_maximum_height(380);
    // The combo box gets a bare pointer while the dialog's member holds the model. on_export looks
    // the selected index up in this same model, so both must keep the same rows.
    _frame_rates_model = project_frame_rates_model();
    frame_rates_combo_box->set_model(_frame_rates_model.get());
    frame_rates_combo_box->set_item_delegate(new ComboStyledItemDelegate(frame_rates_combo_box));
    frame_rates_combo_box->set_current_index(2);
    form->addWidget(frame_rates_combo_box, row++, 1);

    form->setRowMinimumHeight(row, 40);
    include_synced_subclips = new QCheckBox;
    form->addWidget(include_synced_subclips, row++, 0, 1, 2, Qt::AlignRight);

    content->setMaximumWidth(600);
    content->setLayout(root);
    root->addLayout(form, 1);

    const ExportButtons buttons = make_export_buttons();
    cancel_btn = buttons.cancel;
    export_btn = buttons.start;
    connect(cancel_btn, &QPushButton::clicked, this, &ExportAAFDialog::on_cancel);
    set_escape_button(cancel_btn);
    connect(export_btn, &QPushButton::clicked, this, &ExportAAFDialog::on_export);
    root->addSpacing(163);
    root->addLayout(buttons.layout);

    // The labels, check box and buttons are made without text and get it here, so this call has to
    // follow the creation of all of them.
    _retranslate_ui();
}

void ExportAAFDialog::_retranslate_ui()
{
    _target.retranslate();
    include_synced_subclips->setText(translate("xml_xml_tips"));
    frame_rate_label->setText(translate("xml_frame_rate"));
    aaf_type_label->setText(translate("aaf_type"));
    cancel_btn->setText(translate("xml_cancel"));
    export_btn->setText(translate("xml_export"));
}

void ExportAAFDialog::_set_style_sheet()
{
    setStyleSheet(QStringLiteral("clavory--HorizontalLine { margin-top: 2px; }"));
}

void ExportAAFDialog::select_location()
{
    const QString folder = _target.choose_folder(this, QStringLiteral("select an export location"));
    // A path is personal data: the log says only whether one was chosen.
    app_log::info("select directory {}", folder.isEmpty() ? "" : "(chosen)");
}

void ExportAAFDialog::_init_data()
{
    const QList<MediaFileInfoPtr> records = VantorWrapper::instance().media_infos().values();
    for (const MediaFileInfoPtr& record : records)
        if (record) app_log::debug("{} frame rate {}", record->file, record->frameRate);
    // Row 0 stands when the media give no frame rate or no row matches; otherwise the row found
    // for the smallest rate replaces it.
    frame_rates_combo_box->set_current_index(0);
    if (const std::optional<double> smallest = smallest_frame_rate(records)) {
        const int row = frame_rate_row_for(_frame_rates_model->frame_rates(), *smallest, 0.001);
        if (row >= 0) frame_rates_combo_box->set_current_index(row);
    }
}

// Runs the checks in turn; the first that fails shows its message and returns, leaving the dialog
// open with its entries. Only when all pass are the notifier and progress dialog made and the run
// started.
void ExportAAFDialog::on_export()
{
    const QString name = _target.file_name_input->text();
    QWidget* main_window = window();
    if (name.isEmpty()) {
        _info_bar_manager->show(QStringLiteral("file name can not be empty"), main_window);
        return;
    }
    if (is_only_dots(name)) {
        _info_bar_manager->show(translate("file_name_only_dots"), main_window);
        return;
    }
    if (_target.directory().isEmpty()) {
        _info_bar_manager->show(QStringLiteral("please choose directory"), main_window);
        return;
    }
    if (!QFileInfo::exists(_target.directory())) {
        _info_bar_manager->show(QStringLiteral("directory not exists!"), main_window);
        return;
    }
    // Checked before a notifier or progress dialog exists, so a second export leaves nothing to
    // undo.
    if (VantorWrapper::instance().is_exporting()) {
        _info_bar_manager->show(VantorWrapper::export_running_text(), main_window);
        return;
    }

    const QString file_name = name + QStringLiteral(".aaf");
    const QString full_path = QDir(_target.directory()).filePath(file_name);
    const int rate_row = frame_rates_combo_box->current_index();
    // An index outside the model, such as -1 for no selection, falls back to the first row. That
    // fallback is evaluated on each call, so the model must hold at least one row.
    const FrameRateRow rate = _frame_rates_model->frame_rates().value(rate_row, _frame_rates_model->frame_rates()[0]);
    const int aaf_type = aaf_type_combo_box->current_index();
    // Read here on the GUI thread, like the other entries, because the worker must not touch
    // widgets.
    const QList<ExportTag> chosen_tags = _target.chosen_tags();

    auto notifier = make_export_run_notifier();
    auto* progress = make_export_progress(file_name, full_path, translate("navigation_bar_file_export_aaf"), main_window, notifier.get());
    connect(progress, &ExportProgressDialog::completed, this, &ExportAAFDialog::on_loading_ok);
    _progress = progress;

    const QString directory = _target.directory();
    // Captures by value: the worker has its own copies of the entries and a share in the notifier,
    // and uses no member of the dialog.
    const bool started = start_export_run(QStringLiteral("exportAAF"), main_window, notifier, [=] {
        export_aaf(notifier, directory, file_name, rate.rate, rate.is_df, aaf_type, chosen_tags);
    });
    // The progress dialog already exists when a start is refused, so it is closed here and never
    // entered with exec.
    if (!started) {
        progress->close();
        return;
    }
    progress->exec();
}

void ExportAAFDialog::on_cancel() { close(); }

// Completion closes this dialog too; a refused start does not, so the user can try again.
void ExportAAFDialog::on_loading_ok() { close(); }

}  // namespace clavory
