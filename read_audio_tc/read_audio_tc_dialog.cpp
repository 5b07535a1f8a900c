/*
 * Collects a frame rate, a track, a channel and an offset for a set of clips and passes them to
 * VantorWrapper on confirmation. show_dialog first checks for a running export; the constructor
 * then builds the widgets, fills the track and channel lists from the clips and applies the style.
 * The lists are models of (value, label) pairs, and on_confirm reads the value back out of the
 * chosen row. The frame-rate row and the offset sit in static members, which carry them from one
 * dialog to the next.
 */
#include "read_audio_tc/read_audio_tc_dialog.h"

#include <map>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/vantor_wrapper.h"
#include "components/custom_combo_box.h"
#include "components/drop_down_button.h"
#include "components/horizontal_line.h"
#include "components/label.h"
#include "components/notices/toast_manager.h"

namespace clavory {

// The row index is kept rather than the rate, since the two 29.97 rows could not be told apart by
// their value.
int ReadAudioTCDialog::last_frame_rate_index = 0;
int ReadAudioTCDialog::last_offset = 0;

namespace {

constexpr int max_int = 2147483647;  // the offset's bound either way

// Sorted (id, label) rows, Auto first.
std::unique_ptr<ListModel> numbered_rows(const std::map<int, QString>& rows)
{
    QList<ListItem> items;
    // The map's ascending key order does the sorting: 0, the key of Auto, comes before the
    // numbers, which start at 1.
    for (const auto& [id, label] : rows) items.append({QVariant(id), label});
    return std::make_unique<ListModel>(items);
}

// Takes the number out of the (id, label) pair stored under UserRole. Data that holds no such pair
// gives 0, which is also the id of Auto.
int chosen_id(const CustomComboBox* box)
{
    const QVariant data = box->current_data(Qt::UserRole);
    return data.canConvert<ListItem>() ? data.value<ListItem>().first.toInt() : 0;
}

}  // namespace

void ReadAudioTCDialog::show_dialog(const Files& files, QWidget* parent)
{
    // The test comes before the dialog is created, so a refusal leaves nothing to close and the
    // remembered values as they were.
    if (VantorWrapper::instance().is_exporting()) {
        app_log::info("read audio tc refused: an export is being written");
        ToastManager::instance().show(
            QStringLiteral("An export is being written. Please wait until it has finished."),
            parent ? parent->window() : nullptr);
        return;
    }
    QPointer<ReadAudioTCDialog> dialog = new ReadAudioTCDialog(files, parent);
    dialog->exec();
}

ReadAudioTCDialog::ReadAudioTCDialog(const Files& files, QWidget* parent)
    : I18nWidget<MaskDialog>(parent), _files(files), _file_count(static_cast<int>(files.size()))
{
    // The order matters: _set_files puts models on the combo boxes that _setup_ui creates.
    _setup_ui();
    _set_files(files);
    _set_style_sheet();
}

QList<ListItem> ReadAudioTCDialog::frame_rate_rows()
{
    return {
        {QVariant(0.0), translate("setting_language_auto")},
        {QVariant(23.98), QStringLiteral("23.98 FPS")},
        {QVariant(24.0), QStringLiteral("24 FPS")},
        {QVariant(25.0), QStringLiteral("25 FPS")},
        {QVariant(29.97), QStringLiteral("29.97 FPS")},
        {QVariant(29.97), QStringLiteral("29.97 FPS DF")},
        {QVariant(30.0), QStringLiteral("30 FPS")},
    };
}

void ReadAudioTCDialog::_setup_ui()
{
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 25, 0, 40);
    layout->setSpacing(0);

    title_label = new Label(QStringLiteral("Read Audio TC"), QStringLiteral("dialogTitle"));
    title_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_label, 0, Qt::AlignTop);
    layout->addSpacing(5);
    // The count is the size of the list as given, null entries included.
    file_count_label =
        new Label(QString::number(_file_count) + QStringLiteral(" File(s) selected"), QStringLiteral("tip"));
    layout->addWidget(file_count_label, 0, Qt::AlignCenter);
    layout->addSpacing(20);
    layout->addWidget(new HorizontalLine());

    auto* grid = new QGridLayout();
    grid->setContentsMargins(40, 30, 40, 70);
    grid->setVerticalSpacing(20);
    grid->setHorizontalSpacing(30);
    layout->addLayout(grid);

    framerate_label = new Label(QStringLiteral("Read at Framerate"));
    _frame_rate_combo_box = new CustomComboBox();
    _frame_rates_model = std::make_unique<ListModel>(frame_rate_rows());
    // The box gets a plain pointer; the dialog's unique_ptr member keeps ownership of the model.
    _frame_rate_combo_box->set_model(_frame_rates_model.get());
    _frame_rate_combo_box->setMinimumWidth(325);
    // An index refers to rows, so the model has to be set first.
    _frame_rate_combo_box->set_current_index(last_frame_rate_index);
    grid->addWidget(framerate_label, 0, 0);
    grid->addWidget(_frame_rate_combo_box, 0, 1);

    track_label = new Label(QStringLiteral("Track"));
    _track_combo_box = new CustomComboBox();
    grid->addWidget(track_label, 1, 0);
    grid->addWidget(_track_combo_box, 1, 1);

    channel_label = new Label(QStringLiteral("Channel"));
    _channel_combo_box = new CustomComboBox();
    grid->addWidget(channel_label, 2, 0);
    grid->addWidget(_channel_combo_box, 2, 1);

    range_label = new Label(QStringLiteral("Offset"));
    _offset_spin_box = new QSpinBox();
    // The lower bound is one above the smallest 32-bit int, which keeps the range symmetric.
    _offset_spin_box->setRange(-max_int, max_int);
    _offset_spin_box->setKeyboardTracking(false);
    _offset_spin_box->setValue(last_offset);
    _offset_spin_box->setSuffix(QStringLiteral(" Frames"));
    // As tall as the drop-down lists above it.
    _offset_spin_box->setMinimumHeight(DropDownButton::MinimumHeight);
    // The offset changes by stepping only.
    if (auto* field = _offset_spin_box->findChild<QLineEdit*>()) {
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        // Stepping a spin box selects its text. A transparent selection background and a selection
        // colour equal to the text colour keep that from showing.
        field->setStyleSheet(QStringLiteral(
            "QLineEdit { selection-background-color: transparent; font-size: 16px; font-weight: 500; "
            "padding: 0; margin: 0; color: rgba(204, 204, 204, 1); selection-color: rgba(204, 204, 204, 1); }"));
    }
    grid->addWidget(range_label, 3, 0);
    grid->addWidget(_offset_spin_box, 3, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setAlignment(Qt::AlignCenter | Qt::AlignBottom);
    cancel_button = new QPushButton(QStringLiteral("Cancel"));
    cancel_button->setProperty("style", QStringLiteral("secondary"));
    connect(cancel_button, &QPushButton::clicked, this, &ReadAudioTCDialog::on_cancel);
    buttons->addWidget(cancel_button);
    buttons->addSpacing(80);
    export_button = new QPushButton(QStringLiteral("Read  Timecode"));
    export_button->setProperty("style", QStringLiteral("primary"));
    connect(export_button, &QPushButton::clicked, this, &ReadAudioTCDialog::on_confirm);
    buttons->addWidget(export_button);
    layout->addLayout(buttons);

    set_content_alignment(Qt::AlignCenter);
    // Replaces the fixed texts given above with translated ones, so it has to come after all the
    // labels, the spin box and the buttons exist.
    _retranslate_ui();
}

// Offers each track and channel number that at least one clip has. Clips with 2 and 4 tracks
// together give Track 1 to Track 4, so a chosen number need not exist in every clip.
void ReadAudioTCDialog::_set_files(const Files& files)
{
    _files = files;
    const QString automatic = translate("setting_language_auto");
    std::map<int, QString> tracks{{0, automatic}};
    std::map<int, QString> channels{{0, automatic}};
    for (const MediaFileInfoPtr& file : files) {
        if (!file) continue;
        const int track_count = static_cast<int>(file->audioTracks.size());
        // Ids start at 1 because 0 stands for Auto. emplace leaves an existing key alone, so a
        // number found in several clips gets one row.
        for (int j = 0; j < track_count; ++j) tracks.emplace(j + 1, QStringLiteral("Track %1").arg(j + 1));
        for (const AudioTrack& track : file->audioTracks)
            for (int i = 0; i < track.channelCount; ++i)
                channels.emplace(i + 1, QStringLiteral("Channel %1").arg(i + 1));
    }
    _channel_model = numbered_rows(channels);
    _track_model = numbered_rows(tracks);
    _channel_combo_box->set_model(_channel_model.get());
    _track_combo_box->set_model(_track_model.get());
}

void ReadAudioTCDialog::_set_style_sheet()
{
    // Qt style sheets write the :: of a C++ class name as --, so this rule selects
    // clavory::DialogFrame.
    setStyleSheet(QStringLiteral("clavory--DialogFrame { padding: 0px; }"));
}

void ReadAudioTCDialog::_retranslate_ui()
{
    title_label->setText(translate("home_read_audio_tc"));
    // Number and words share one label, so the whole line is put together again from _file_count.
    file_count_label->setText(QString::number(_file_count) + QStringLiteral(" ") + translate("sync_rac_titel_selected"));
    framerate_label->setText(translate("sync_rac_framerate"));
    track_label->setText(translate("sync_rac_track"));
    channel_label->setText(translate("sync_rac_channel"));
    range_label->setText(translate("sync_rac_offset"));
    _offset_spin_box->setSuffix(QStringLiteral(" ") + translate("files_edit_set_offset_frames"));
    cancel_button->setText(translate("xml_cancel"));
    export_button->setText(translate("sync_rac_btn_rtimecode"));
}

void ReadAudioTCDialog::on_confirm()
{
    app_log::info("read audio tc start");
    VantorWrapper& syncer = VantorWrapper::instance();
    const QVariant rate_row = _frame_rate_combo_box->current_data(Qt::UserRole);
    // Both 29.97 rows give the same rate here; data without a pair gives 0.0, the value of the
    // Auto row.
    const double rate = rate_row.canConvert<ListItem>() ? rate_row.value<ListItem>().first.toDouble() : 0.0;
    const int track_id = chosen_id(_track_combo_box);
    const int channel_id = chosen_id(_channel_combo_box);
    const int offset = _offset_spin_box->value();
    QStringList paths;
    // Null entries are dropped, so paths can be shorter than _files, or empty.
    for (const MediaFileInfoPtr& file : _files)
        if (file) paths.append(QString::fromStdString(file->sourceURL));
    app_log::info("confirm read audio tc, frame {} track_id {} channel_id {} offset {}", rate, track_id, channel_id,
                  offset);
    syncer.read_audio_tcs(paths, rate, track_id, channel_id, offset);
    last_frame_rate_index = _frame_rate_combo_box->current_index();
    last_offset = offset;
    close();
    app_log::info("read audio tc end");
}

void ReadAudioTCDialog::on_cancel() { close(); }

}  // namespace clavory
