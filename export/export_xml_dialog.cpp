/*
 * Lets the user set up an export of the XML family and runs it on a worker thread. The form is
 * built first, then _init_data preselects frame rate, resolution and sample rate from the loaded
 * media. on_export checks the input, copies it into an XmlRun and starts run_xml_export, which
 * touches no widget and reports through the notifier. The width and height fields hold the size
 * that is exported: a row of the resolution list only fills them, and an edit by hand moves the
 * list to its custom row.
 */
#include "export/export_xml_dialog.h"

#include <exception>
#include <limits>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/data_collect/data_collector.h"
#include "common/models/list_model.h"
#include "common/utils/file_names.h"
#include "common/utils/platform.h"
#include "common/validator.h"
#include "common/vantor_wrapper.h"
#include "components/combo_popup.h"
#include "components/custom_combo_box.h"
#include "components/elided_text_button.h"
#include "components/horizontal_line.h"
#include "components/label.h"
#include "components/notices/toast_manager.h"
#include "components/notices/tool_tip.h"
#include "export/export_folder_chooser.h"
#include "export/export_progress_dialog.h"
#include "export/export_run.h"
#include "export/export_run_notifier.h"
#include "export/fcpxml_export.h"
#include "export/multi_selection_combox.h"
#include "process_setup.h"

namespace clavory {

namespace {

const char* flag(bool value) { return value ? "True" : "False"; }

// Everything one XML-family run needs, copied on the GUI thread.
struct XmlRun {
    // The path asked for; run_xml_export replaces it in its own copy with the one it really
    // writes.
    QString file_path;
    // on_export sets every field of the run, so the defaults from here on do not reach an export
    // it starts.
    double fps = 25;
    int width = 1920;
    int height = 1080;
    int audio_rate = 48000;
    bool is_df = false;
    XmlFormat format;
    bool include_synced_clips = false;
    bool open_in_final_cut_pro = false;
    QList<ExportTag> tags;
};

// macOS: opens the file with the Final Cut Pro found in /Applications.
void open_final_cut_pro(const QString& path)
{
    app_log::info("open finale cut pro path {}", QFileInfo(path).fileName().toStdString());
    if (!QFileInfo::exists(path)) {
        app_log::info("{} not exists!", QFileInfo(path).fileName().toStdString());
        return;
    }
    const QStringList entries = QDir(QStringLiteral("/Applications")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The filter matches part of a name, so an entry with more text around these words counts too.
    // If several match, the first one is used.
    const QStringList found = entries.filter(QStringLiteral("Final Cut Pro"), Qt::CaseSensitive);
    if (found.isEmpty()) return;
    QProcess open;
    // The modifier runs in the child process before the command is executed, so it changes the
    // child and leaves this process as it is.
    open.setChildProcessModifier(reset_child_signals);
    open.start(QStringLiteral("open"), {QDir(QStringLiteral("/Applications")).filePath(found.first()), path});
    // Waits without a time limit, because the destructor of the local QProcess would kill a
    // command that is still running. The wait holds up the worker thread and not the GUI.
    open.waitForFinished(-1);
}

// Carries out one export on the worker thread: settles the file name, saves in the chosen format,
// then reports. The text of a failure is collected in reason, and an empty reason at the end
// counts as success. The run is taken by value because its path is changed here.
void run_xml_export(const std::shared_ptr<ExportRunNotifier>& notifier, XmlRun run)
{
    // The name typed in the form may already be taken, so the path is settled before anything is
    // written. The two signals below bring the progress dialog, which was opened with the typed
    // name, up to date.
    run.file_path = generate_unique_file_name(run.file_path);
    const QString name = QFileInfo(run.file_path).fileName();
    emit notifier->file_name_changed(name);
    emit notifier->export_path_changed(run.file_path);

    const XmlFormat& format = run.format;
    const char* what = format.is_davinci() ? "davinci" : format.is_final_cut_x() ? "fcp xml" : "xml";
    // The FCPXML version is asked for only when the format is a Final Cut one; the other formats
    // log -1.
    app_log::info("export {} start, file {}, fps {}, width {} height {} audio_rate {} is_df {} type {} version {} "
                  "include_synced_clips {}",
                  what, name.toStdString(), run.fps, run.width, run.height, run.audio_rate, flag(run.is_df),
                  format.type, format.is_final_cut_x() ? format.fcpxml_version() : -1, flag(run.include_synced_clips));

    VantorWrapper& bridge = VantorWrapper::instance();
    QString reason;
    try {
        if (format.is_final_cut_x()) {
            // Declared outside the inner try so that the reason stored by the callback is still
            // there when the staging ends in an exception and the handler below looks for it.
            QString library_error;
            try {
                const FcpXmlRepairReport report = export_fcpxml_atomically(run.file_path, [&](const QString& staged) {
                    const int code = bridge.save_as_fcp_xml(staged, run.fps, run.width, run.height, run.audio_rate,
                                                            run.is_df, false, format.fcpxml_version(),
                                                            run.include_synced_clips);
                    // The library names the staged file; the user asked for the target.
                    if (code != 0) library_error = bridge.last_export_error().replace(staged, run.file_path);
                    // The code goes back to the staging helper, which called this function with a
                    // path of its own in place of the target.
                    return code;
                });
                app_log::info("fcpxml asset URLs normalized: {}", report.asset_urls_normalized);
            } catch (const std::exception& error) {
                // The library's reason when its save failed, else what the staging says.
                if (library_error.isEmpty()) throw;
                // Both texts are kept: the staging's message goes to the log, and the library's
                // reason goes to the user.
                app_log::error("fcpxml export: {}", error.what());
                reason = library_error;
            }
        } else {
            const int code =
                format.is_davinci()
                    ? bridge.save_as_davinci(run.file_path, run.fps, run.width, run.height, run.audio_rate, run.is_df,
                                             false, run.include_synced_clips)
                    : bridge.save_as_xml(run.file_path, run.fps, run.width, run.height, run.audio_rate, run.is_df,
                                         format.type, run.include_synced_clips);
            // A code of 0 is not enough, the file must also be there and not be empty. If the
            // library returns 0 but leaves no file, its error is not asked for and the user reads
            // "XML export failed: SDK returned 0". With another code the library's reason is shown
            // and this text is only logged, unless that reason is empty.
            if (code != 0 || !export_file_written(run.file_path)) {
                const QString fallback = (format.is_davinci() ? QStringLiteral("DaVinci export failed: SDK returned ")
                                                              : QStringLiteral("XML export failed: SDK returned ")) +
                                         QString::number(code);
                // A failed save carries the library's own reason; it names the file.
                if (code != 0) reason = bridge.last_export_error();
                if (reason.isEmpty())
                    reason = fallback;
                else
                    app_log::error("export {}: {}", what, fallback.toStdString());
            }
        }
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    } catch (...) {
        reason = QStringLiteral("unknown error");
    }

    const bool succeeded = reason.isEmpty();
    // Failures are counted as well as successes. The lambda holds copies, because this function
    // may have returned by the time the GUI thread runs it.
    post_to_gui([succeeded, format] {
        DataCollector& statistics = DataCollector::instance();
        if (format.is_final_cut_x())
            statistics.export_fcpxml(succeeded);
        else if (format.is_davinci())
            statistics.export_davinci(succeeded);
        else
            statistics.export_xml(succeeded);
    });
    if (!succeeded) {
        app_log::error("export {} failed: {}", what, reason.toStdString());
        emit notifier->failed(reason);
        return;
    }
    app_log::info("export {} end", what);
    // The tags go on before succeeded is emitted, so the file is finished in every respect when
    // the dialog hears of it.
    tag_exported_file(run.file_path, run.tags);
    emit notifier->succeeded();
    // Comes last because it blocks until the open command has ended; the progress dialog has its
    // result by then.
    if (format.is_final_cut_x() && run.open_in_final_cut_pro && is_macos()) open_final_cut_pro(run.file_path);
}

}  // namespace

// The frame-rate model and an automatic resolution worked out from no sources must exist before
// setup_ui, which attaches the one and builds the first resolution list from the other. _init_data
// has to follow, since it selects rows in the widgets made there and replaces that resolution with
// one based on the media.
ExportXmlDialog::ExportXmlDialog(QWidget* parent)
    : I18nWidget<MaskDialog>(parent),
      _frame_rates_model(project_frame_rates_model()),
      _auto_resolution(choose_auto_resolution({})),
      _toast_manager(std::make_unique<ToastManager>())
{
    debug([this] { setup_ui(); })();
    _init_data();
    _set_style_sheet();
}

// Defaulted here, where ToastManager is a complete type, as its unique_ptr needs in order to
// delete it.
ExportXmlDialog::~ExportXmlDialog() = default;

QSpinBox* ExportXmlDialog::_create_resolution_input()
{
    auto* input = new QSpinBox;
    // Zero and negative sizes cannot be entered. The upper end is open here; validate_resolution
    // judges the size at export.
    input->setRange(1, std::numeric_limits<int>::max());
    input->setButtonSymbols(QAbstractSpinBox::NoButtons);
    input->setAlignment(Qt::AlignCenter);
    // With tracking off, valueChanged waits until the entry is finished. Typing 1920 gives one
    // change and not a series through 1, 19 and 192, each of which would count as an edit.
    input->setKeyboardTracking(false);
    input->setMinimumHeight(40);
    input->setFixedWidth(80);
    input->setStyleSheet(QStringLiteral(
        "QSpinBox { color: rgba(204, 204, 204, 1); border: none; border-radius: 8px;"
        " background: rgba(64, 64, 64, 1); font-size: 14px; padding: 0; }"
        "QSpinBox QLineEdit { min-width: 0; margin: 0; padding: 0; background: transparent; }"));
    return input;
}

// Builds the form from top to bottom, with row as the next free grid row. A label and its control
// share a row, so only the last item placed in a row advances the counter.
void ExportXmlDialog::setup_ui()
{
    auto* root_layout = new QVBoxLayout;
    root_layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new QGridLayout;
    form->setVerticalSpacing(15);
    form->setColumnStretch(0, 35);
    form->setColumnStretch(1, 65);

    int row = _target.build(form, QStringLiteral("Orvane XML 1"));
    connect(_target.select_folder_button, &QPushButton::clicked, this, &ExportXmlDialog::select_location);
    root_layout->addLayout(form);

    form->setRowMinimumHeight(row, 11);
    form->addWidget(new HorizontalLine, row++, 0, 1, 2);

    form->setRowMinimumHeight(row, 40);
    xml_label = new Label;
    form->addWidget(xml_label, row, 0);
    xml_format_combox = new CustomComboBox;
    QList<ListItem> formats;
    // The rows keep the order of XmlFormat::all(), and current_format uses the row as an index
    // into that same list. Sorting or filtering here alone would make it return the wrong format.
    for (const XmlFormat& format : XmlFormat::all()) formats.append({QVariant(format.type), format.label});
    _xml_formats_model = std::make_unique<ListModel>(formats);
    xml_format_combox->set_model(_xml_formats_model.get());
    connect(xml_format_combox, &CustomComboBox::current_index_changed, this, &ExportXmlDialog::xml_format_changed);
    form->addWidget(xml_format_combox, row++, 1);

    form->setRowMinimumHeight(row, 38);
    auto* checkbox_layout = new QHBoxLayout;
    open_in_final_cut_pro_x = new QCheckBox;
    // Stays hidden until xml_format_changed finds a Final Cut format selected on macOS.
    open_in_final_cut_pro_x->hide();
    checkbox_layout->addWidget(open_in_final_cut_pro_x);
    checkbox_layout->addSpacing(63);
    include_synced_subclips = new QCheckBox;
    checkbox_layout->addWidget(include_synced_subclips);
    checkbox_layout->addSpacing(10);
    help_button = new QPushButton;
    help_button->setProperty("style", QStringLiteral("help"));
    connect(help_button, &QPushButton::clicked, this, &ExportXmlDialog::show_tooltip);
    checkbox_layout->addWidget(help_button);
    form->addLayout(checkbox_layout, row++, 0, 1, 2, Qt::AlignRight);

    form->setRowMinimumHeight(row, 40);
    frame_rate_label = new Label;
    form->addWidget(frame_rate_label, row, 0);
    project_frame_rate_combox = new CustomComboBox;
    project_frame_rate_combox->set_model(_frame_rates_model.get());
    // Only a starting value: _init_data selects row 0 and then, where it can, the row that suits
    // the media.
    project_frame_rate_combox->set_current_index(2);
    form->addWidget(project_frame_rate_combox, row++, 1);

    form->setRowMinimumHeight(row, 40);
    project_video_format_label = new Label;
    form->addWidget(project_video_format_label, row, 0);
    auto* video_frame_layout = new QHBoxLayout;
    video_frame_layout->setContentsMargins(0, 0, 0, 0);
    video_frame_layout->setSpacing(6);
    video_format_combox = new CustomComboBox;
    video_format_combox->setMinimumWidth(230);
    video_format_combox->setStyleSheet(video_format_combox->styleSheet() +
                                       QStringLiteral("clavory--CustomComboBox { text-align: center;"
                                                      " padding-left: 8px; padding-right: 40px; }"));
    // An empty model for now, so that _video_formats_model is not null when the code below asks
    // for its rows. The real rows need translated labels and come with _retranslate_ui at the end
    // of this method.
    _video_formats_model = video_formats_model(QList<ResolutionOption>());
    video_format_combox->set_model(_video_formats_model.get());
    connect(video_format_combox, &CustomComboBox::current_index_changed, this,
            [this] { video_format_selection_changed(); });
    video_frame_layout->addWidget(video_format_combox, 1);
    video_width_input = _create_resolution_input();
    connect(video_width_input, &QSpinBox::valueChanged, this, [this] { video_resolution_edited(); });
    video_frame_layout->addWidget(video_width_input);
    auto* separator = new Label(QStringLiteral("×"));
    separator->setAlignment(Qt::AlignCenter);
    separator->setFixedWidth(12);
    video_frame_layout->addWidget(separator);
    video_height_input = _create_resolution_input();
    connect(video_height_input, &QSpinBox::valueChanged, this, [this] { video_resolution_edited(); });
    video_frame_layout->addWidget(video_height_input);
    form->addLayout(video_frame_layout, row++, 1);

    form->setRowMinimumHeight(row, 40);
    audio_format_label = new Label;
    form->addWidget(audio_format_label, row, 0);
    audio_format_combox = new CustomComboBox;
    _audio_formats_model = audio_formats_model();
    audio_format_combox->set_model(_audio_formats_model.get());
    form->addWidget(audio_format_combox, row++, 1);

    root_layout->addSpacing(50);
    auto* dialog_buttons = new QFrame;
    const ExportButtons buttons = make_export_buttons();
    dialog_buttons->setLayout(buttons.layout);
    cancel_button = buttons.cancel;
    export_button = buttons.start;
    connect(cancel_button, &QPushButton::clicked, this, &ExportXmlDialog::on_cancel);
    set_escape_button(cancel_button);
    connect(export_button, &QPushButton::clicked, this, &ExportXmlDialog::on_export);
    root_layout->addWidget(dialog_buttons);

    content->setLayout(root_layout);
    content->setMaximumWidth(700);
    set_content_alignment(Qt::AlignCenter);
    // Has to stay behind the creation of the widgets, because it sets texts on nearly all of them
    // without a null check and fills the resolution list.
    _retranslate_ui();
}

void ExportXmlDialog::_retranslate_ui()
{
    _target.retranslate();
    if (_target.tags_label) _target.tags_label->setText(translate("xml_tag"));
    xml_label->setText(QStringLiteral("XML"));
    open_in_final_cut_pro_x->setText(translate("Open in final cut pro x"));
    include_synced_subclips->setText(translate("xml_xml_tips"));
    frame_rate_label->setText(translate("xml_frame_rate"));
    project_video_format_label->setText(translate("xml_video_format"));
    audio_format_label->setText(translate("xml_audio_format"));
    cancel_button->setText(translate("xml_cancel"));
    export_button->setText(translate("xml_export"));
    video_width_input->setToolTip(translate("xml_resolution_width"));
    video_width_input->setAccessibleName(translate("xml_resolution_width"));
    video_height_input->setToolTip(translate("xml_resolution_height"));
    video_height_input->setAccessibleName(translate("xml_resolution_height"));
    // The automatic, source and custom rows have translated labels, so the list is built again for
    // the new language. The argument keeps the selected row and a size typed by hand.
    _refresh_video_format_model(true);
}

void ExportXmlDialog::_set_style_sheet()
{
    setStyleSheet(QStringLiteral("clavory--HorizontalLine { margin-top: 2px; }"));
}

void ExportXmlDialog::showEvent(QShowEvent* event)
{
    // Makes the popup wide enough to reach across the two size fields beside the box. The widths
    // are read when the dialog is shown, because the layout has not sized the widgets yet during
    // setup_ui.
    video_format_combox->popup()->set_width(video_format_combox->width() + video_width_input->width() +
                                            video_height_input->width() + 24);
    I18nWidget<MaskDialog>::showEvent(event);
}

void ExportXmlDialog::select_location()
{
    // The answer can be ignored: the target rows store the folder and update their button
    // themselves.
    _target.choose_folder(this, translate("select an export location"));
}

void ExportXmlDialog::show_tooltip()
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(12, 10, 12, 10);
    auto* title = new QLabel(translate("xml_xml_tips_more_title"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 900; margin: 0; padding: 0;"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* text = new QLabel(translate("xml_xml_tips_more_content"));
    text->setTextFormat(Qt::PlainText);
    QFont font = text->font();
    font.setPixelSize(10);
    text->setFont(font);
    text->setWordWrap(true);
    text->setIndent(2);
    text->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: 400;"));
    text->setMaximumWidth(277);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
    auto* frame = new QFrame;
    frame->setLayout(layout);
    // The button's geometry is relative to its parent. That is content, which owns the form's
    // layout, so content does the mapping to screen coordinates.
    const QPoint anchor = content->mapToGlobal(help_button->geometry().topLeft());
    auto* tip = new ToolTip(frame, help_button, anchor, this);
    tip->show();
}

void ExportXmlDialog::on_cancel()
{
    app_log::info("export xml cancel");
    close();
}

// Connected to the progress dialog's completed signal, so the form closes along with it.
void ExportXmlDialog::on_loading_ok() { close(); }

XmlFormat ExportXmlDialog::current_format() const
{
    const int row = xml_format_combox->current_index();
    const QList<XmlFormat> formats = XmlFormat::all();
    // With no valid row selected the format falls back to PremiereProCC, so callers need no check
    // of their own.
    return row >= 0 && row < formats.size() ? formats[row] : XmlFormat::PremiereProCC;
}

void ExportXmlDialog::xml_format_changed()
{
    const XmlFormat format = current_format();
    if (is_macos() && format.is_final_cut_x()) {
        open_in_final_cut_pro_x->show();
    } else {
        open_in_final_cut_pro_x->hide();
        // Hiding is not enough, because on_export reads the check state whether or not the box is
        // visible. After a change to another format and back, the box is shown unticked.
        open_in_final_cut_pro_x->setChecked(false);
    }
}

const QList<ResolutionOption>& ExportXmlDialog::video_formats() const { return _video_formats_model->formats(); }

std::optional<ResolutionOption> ExportXmlDialog::_current_resolution_option() const
{
    const int row = video_format_combox->current_index();
    // A row outside the list gives no option. This happens on the first refresh during setup_ui,
    // while the list is still empty.
    if (row < 0 || row >= video_formats().size()) return std::nullopt;
    return video_formats()[row];
}

int ExportXmlDialog::_custom_resolution_index() const
{
    for (int row = 0; row < video_formats().size(); ++row)
        if (video_formats()[row].mode == ResolutionMode::Custom) return row;
    // No custom row in the list; video_resolution_edited then leaves the selection alone.
    return -1;
}

void ExportXmlDialog::_set_resolution_fields(int width, int height)
{
    // setValue emits valueChanged before it returns. Without the flag, video_resolution_edited
    // would take the size of a chosen row for an edit by hand and jump to the custom row.
    _setting_resolution_fields = true;
    video_width_input->setValue(width);
    video_height_input->setValue(height);
    _setting_resolution_fields = false;
}

void ExportXmlDialog::video_format_selection_changed()
{
    const std::optional<ResolutionOption> option = _current_resolution_option();
    // The custom row stands for whatever the fields hold, so choosing it leaves them unchanged.
    if (!option || option->mode == ResolutionMode::Custom) return;
    _set_resolution_fields(option->width, option->height);
}

void ExportXmlDialog::video_resolution_edited()
{
    if (_setting_resolution_fields) return;
    // An edit by hand moves the list to the custom row. If a row filled in 1920 x 1080 and the
    // width is changed to 2000, the custom row is selected, its handler leaves the fields alone,
    // and 2000 x 1080 remains.
    const int custom = _custom_resolution_index();
    if (custom >= 0 && custom != video_format_combox->current_index()) video_format_combox->set_current_index(custom);
}

// Replaces the resolution list and looks for the old choice in the new one. The old option and a
// custom size are read first, since they come from the model and fields about to change. Row 0 is
// taken when nothing is to be kept or no row matches.
void ExportXmlDialog::_refresh_video_format_model(bool preserve_selection)
{
    const std::optional<ResolutionOption> previous =
        preserve_selection ? _current_resolution_option() : std::nullopt;
    std::optional<std::pair<int, int>> previous_custom;
    if (previous && previous->mode == ResolutionMode::Custom)
        previous_custom = std::pair{video_width_input->value(), video_height_input->value()};

    const QList<ResolutionOption> options = build_resolution_options(
        _auto_resolution, _source_resolutions,
        {translate("xml_resolution_auto"), translate("xml_resolution_source"), translate("xml_resolution_custom")});
    auto model = video_formats_model(options);
    // The box gets the new model before the assignment below deletes the old one. In the reverse
    // order it would point to a deleted model for a moment.
    video_format_combox->set_model(model.get());
    _video_formats_model = std::move(model);

    int selected = 0;
    if (previous) {
        for (int row = 0; row < options.size(); ++row) {
            const ResolutionOption& option = options[row];
            if (option.mode != previous->mode) continue;
            // The mode already matches here. The custom row needs no more, and a preset is known
            // by its label. The other rows are compared by width and height, because their labels
            // are translated and may have changed with the language.
            const bool same = option.mode == ResolutionMode::Custom ||
                              (option.mode == ResolutionMode::Preset ? option.label == previous->label
                                                                      : option.width == previous->width &&
                                                                            option.height == previous->height);
            if (same) {
                selected = row;
                break;
            }
        }
    }
    video_format_combox->set_current_index(selected);
    // Comes after the row is selected, so that the size typed by hand has the last word. Otherwise
    // the row's size is applied by a direct call, which does not rely on the box reporting a
    // change.
    if (previous_custom)
        _set_resolution_fields(previous_custom->first, previous_custom->second);
    else
        video_format_selection_changed();
}

// Preselects the form from the media now loaded. A step that finds no value, or no row for it,
// leaves a usable selection in place.
void ExportXmlDialog::_init_data()
{
    const QList<MediaFileInfoPtr> records = VantorWrapper::instance().media_infos().values();
    // Row 0 stands if the media give no frame rate or no row fits the smallest one.
    project_frame_rate_combox->set_current_index(0);
    if (const std::optional<double> smallest = smallest_frame_rate(records)) {
        const int row = frame_rate_row_for(_frame_rates_model->frame_rates(), *smallest, 0.001);
        if (row >= 0) project_frame_rate_combox->set_current_index(row);
    }
    _source_resolutions = collect_source_resolutions(records);
    _auto_resolution = choose_auto_resolution(_source_resolutions);
    app_log::debug("source video resolutions {}, auto resolution {}x{}", _source_resolutions.size(),
                   _auto_resolution.width, _auto_resolution.height);
    // Both resolution members must be set before this call, which builds the rows from them. The
    // earlier selection was made without any sources, so it is not kept.
    _refresh_video_format_model(false);
    if (const std::optional<int> smallest = smallest_sample_rate(records)) {
        const int row = audio_format_row_for(_audio_formats_model->formats(), *smallest);
        if (row >= 0) audio_format_combox->set_current_index(row);
    }
}

// Checks the input step by step. Each refusal shows a toast and returns before anything is
// created, so the form stays open with its entries. After that the order matters: the input is
// copied, the progress dialog is connected to the notifier, and only then does the worker start.
void ExportXmlDialog::on_export()
{
    QWidget* main_window = window();
    QString file_name = _target.file_name_input->text();
    if (file_name.isEmpty()) {
        app_log::info("file name cant be empty");
        _toast_manager->show(QStringLiteral("file name can not be empty"), main_window);
        return;
    }
    if (is_only_dots(file_name)) {
        app_log::info("file name cant be only dots");
        _toast_manager->show(translate("file_name_only_dots"), main_window);
        return;
    }
    // The folder is looked up again at the click, as it may have been moved or deleted since it
    // was chosen.
    if (_target.directory().isEmpty() || !QFileInfo::exists(_target.directory())) {
        app_log::error("wrong directory");
        _toast_manager->show(QStringLiteral("please choose directory"), main_window);
        return;
    }
    const XmlFormat format = current_format();
    const int width = video_width_input->value();
    const int height = video_height_input->value();
    // The resolution check goes by the name of the target: a constant for PremiereProCC and the
    // label for the other formats.
    const QString xml_target = format == XmlFormat::PremiereProCC ? PREMIERE_TARGET : format.label;
    if (const auto error = validate_resolution(xml_target, width, height)) {
        app_log::warn("xml export resolution rejected, target {}, width {}, height {}, reason {}",
                      xml_target.toStdString(), width, height, resolution_error_value(*error).toStdString());
        _toast_manager->show(translate(*error == ResolutionValidationError::Invalid ? "xml_resolution_invalid"
                                                                                   : "xml_resolution_premiere_limit"),
                             main_window);
        return;
    }
    // Refuses early, before a progress dialog is made. The result could be out of date a moment
    // later, so the answer of start_export_run below is what decides.
    if (VantorWrapper::instance().is_exporting()) {
        _toast_manager->show(VantorWrapper::export_running_text(), main_window);
        return;
    }

    // Added after the check for dots, because a name such as ".." no longer consists of dots alone
    // once it has an extension.
    file_name += format.extension();
    XmlRun run;
    run.file_path = QDir(_target.directory()).filePath(file_name);
    const FrameRateRow rate = project_frame_rate_combox->current_data().value<FrameRateRow>();
    const AudioFormatRow audio = audio_format_combox->current_data().value<AudioFormatRow>();
    run.fps = rate.rate;
    run.is_df = rate.is_df;
    run.width = width;
    run.height = height;
    // Kilohertz to whole hertz: 44.1 becomes 44100 and 48 becomes 48000.
    run.audio_rate = static_cast<int>(audio.khz * 1000);
    run.format = format;
    run.include_synced_clips = include_synced_subclips->isChecked();
    run.open_in_final_cut_pro = open_in_final_cut_pro_x->isChecked();
    run.tags = _target.chosen_tags();

    // Needed for the log line only; the run already has its size from the fields.
    const std::optional<ResolutionOption> option = _current_resolution_option();
    app_log::info("xml export resolution selected, mode {}, detected {}x{}, final {}x{}",
                  resolution_mode_value(option ? option->mode : ResolutionMode::Custom).toStdString(),
                  _auto_resolution.width, _auto_resolution.height, width, height);

    auto notifier = make_export_run_notifier();
    // The progress dialog gets a plain pointer, just to connect its slots. The shared ownership
    // lies with the local variable here and with the lambda passed to the worker.
    auto* progress = make_export_progress(file_name, run.file_path, translate("navigation_bar_file_export_xml"), main_window, notifier.get());
    connect(progress, &ExportProgressDialog::completed, this, &ExportXmlDialog::on_loading_ok);
    _progress = progress;

    const QString thread_name = format.is_davinci()     ? QStringLiteral("save as davinci")
                                : format.is_final_cut_x() ? QStringLiteral("save as fcp xml")
                                                          : QStringLiteral("save as xml");
    // The lambda holds its own copy of the run and a share of the notifier, and nothing of this
    // dialog, so the worker does not depend on the form staying alive.
    if (!start_export_run(thread_name, main_window, notifier, [notifier, run] { run_xml_export(notifier, run); })) {
        // The refusal has been shown as a toast already. No worker was started that could end the
        // progress dialog with a signal, so it is closed here.
        progress->close();
        return;
    }
    // Keeps this handler waiting in an event loop of its own, which also delivers the worker's
    // queued signals. Those emitted before this line wait in the queue and are not lost.
    progress->exec();
}

}  // namespace clavory
