/*
 * Builds the offset form and keeps its three value boxes in step. A change in one box runs its
 * handler, which converts the value through offset_fps() and writes the other two boxes with their
 * signals blocked. The check boxes form an exclusive choice of unit, and read_timecode() turns the
 * value of the checked one into milliseconds, sends it to the bridge and reports it. setup()
 * builds the rate box and every value box before it restores the earlier offset, because that step
 * already runs the handlers.
 */
#include "avlist/offset_dialog.h"

#include <cmath>

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "avlist/av_item_mixin.h"
#include "avlist/seconds_double_spin_box.h"
#include "avlist/timecode_spin_box.h"
#include "common/utils/media_files.h"
#include "common/utils/style_sheet.h"
#include "common/utils/text_format.h"
#include "common/vantor_wrapper.h"
#include "components/custom_combo_box.h"
#include "export/export_models.h"

namespace clavory {

namespace {

// A usable rate: 0 or a value that is not finite counts as 25.
double usable_fps(double fps) { return fps != 0 && std::isfinite(fps) ? fps : 25; }

// Bounds the count while it is still a double, because converting a double outside the range of
// int is undefined.
int clamped_frames(double frames) { return static_cast<int>(qBound<double>(-MaxInt, frames, MaxInt)); }

// A double turned into whole milliseconds toward zero, within 64 bits.
qint64 truncated_msecs(double msecs)
{
    // NaN and infinity give 0 here, not the nearest limit.
    if (!std::isfinite(msecs)) return 0;
    // Just under 2^63 (about 9.223e18), so the cast below always fits.
    constexpr double limit = 9.2e18;
    return static_cast<qint64>(std::trunc(qBound(-limit, msecs, limit)));
}

}  // namespace

// For an empty list the media info and the option stay unset, so readers check count first.
OffsetSelection OffsetSelection::of(const QList<AVItemMixin*>& items)
{
    OffsetSelection selection;
    for (const auto* item : items) selection.paths.append(item->filepath());
    selection.count = static_cast<int>(items.size());
    if (!items.isEmpty()) {
        selection.first_media_info = items.front()->media_info();
        selection.first_option = items.front()->offset_option;
    }
    return selection;
}

OffsetDialog::OffsetDialog(OffsetSelection selection, QWidget* parent)
    : I18nWidget<MaskDialog>(parent), _selection(std::move(selection))
{
    setup();
}

void OffsetDialog::setup()
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    auto* outer = new QVBoxLayout;
    grid = new QGridLayout;
    grid->setSpacing(40);
    grid->setColumnMinimumWidth(1, 320);

    outer->addLayout(title_box());
    outer->addWidget(divider());
    auto* top_space = new QWidget;
    top_space->setFixedHeight(40);
    outer->addWidget(top_space);
    outer->addLayout(grid);
    auto* bottom_space = new QWidget;
    bottom_space->setFixedHeight(100);
    outer->addWidget(bottom_space);
    outer->addLayout(footer_box());

    setup_frame_rate_box();
    setup_seconds_box();
    setup_frames_box();
    setup_timecode_box();
    // Comes after all the rows: writing one value box runs a handler that writes the other two.
    set_default_options();

    // The widgets created without a parent get one here; content then owns and deletes them.
    content->setLayout(outer);
    set_content_alignment(Qt::AlignCenter);
    setup_style_sheet();
}

QVBoxLayout* OffsetDialog::title_box()
{
    auto* box = new QVBoxLayout;
    box->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(translate("files_edit_set_offset"));
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    box->addWidget(title);
    auto* subtitle = new QLabel(QString::number(_selection.count) + QLatin1Char(' ') + translate("sync_rac_titel_selected"));
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setAlignment(Qt::AlignCenter);
    box->addWidget(subtitle);
    box->addSpacing(20);
    return box;
}

QFrame* OffsetDialog::divider()
{
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("divider"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

QHBoxLayout* OffsetDialog::footer_box()
{
    auto* box = new QHBoxLayout;
    box->setSpacing(23);
    // A generic lambda, as each button passes a handler of a different closure type.
    auto add_button = [&](const char* key, const char* style, auto handler) {
        auto* button = new QPushButton(translate(key));
        button->setProperty("style", QLatin1String(style));
        connect(button, &QPushButton::clicked, this, handler);
        box->addWidget(button);
    };
    add_button("xml_cancel", "secondary", [this] { close(); });
    add_button("files_edit_set_offset_remove", "secondary", [this] { remove_timecode(); });
    add_button("files_edit_set_offset_set", "primary", [this] { read_timecode(); });
    return box;
}

void OffsetDialog::setup_frame_rate_box()
{
    frame_rate_box = new CustomComboBox;
    frame_rate_box->setAttribute(Qt::WA_StyledBackground, true);
    // release() gives up the smart pointer's ownership; setParent() then makes the dialog the
    // owner, which deletes the model with its other children.
    QAbstractItemModel* model = offset_frame_rates_model().release();
    model->setParent(this);
    frame_rate_box->set_model(model);
    // Chosen before the signal is connected, so the first choice does not run
    // on_frame_rate_changed().
    frame_rate_box->set_current_index(default_frame_rate_index(model));
    connect(frame_rate_box, &CustomComboBox::current_index_changed, this, &OffsetDialog::on_frame_rate_changed);
    auto* label = new QLabel(translate("files_edit_set_offset_framerate"));
    label->setObjectName(QStringLiteral("menu-item-title"));
    grid->addWidget(label, 1, 0);
    grid->addWidget(frame_rate_box, 1, 1);
}

void OffsetDialog::setup_seconds_box()
{
    seconds_checkbox = unit_checkbox(translate("files_edit_set_offset_seconds"), OffsetType::Seconds);
    // Seconds is the starting unit. Its state is set by hand because add_unit_row() connects the
    // check box only later. A checked box is disabled so that a click cannot leave the form
    // without a unit.
    seconds_checkbox->setChecked(true);
    seconds_checkbox->setEnabled(false);
    seconds_box = new SecondsDoubleSpinBox;
    seconds_box->setSingleStep(0.01);
    seconds_box->setRange(-MaxInt, MaxInt);
    connect(seconds_box, &QDoubleSpinBox::valueChanged, this, &OffsetDialog::on_seconds_changed);
    add_unit_row(2, seconds_checkbox, seconds_box);
}

void OffsetDialog::setup_frames_box()
{
    frames_checkbox = unit_checkbox(translate("files_edit_set_offset_frames"), OffsetType::Frames);
    frames_box = new QSpinBox;
    // A QSpinBox starts with the range 0 to 99, which would cut off negative and longer offsets.
    frames_box->setRange(-MaxInt, MaxInt);
    frames_box->setEnabled(false);
    connect(frames_box, &QSpinBox::valueChanged, this, &OffsetDialog::on_frames_changed);
    add_unit_row(3, frames_checkbox, frames_box);
}

void OffsetDialog::setup_timecode_box()
{
    timecode_checkbox = unit_checkbox(QStringLiteral("HH:MM:SS:FF"), OffsetType::Timecode);
    // The box asks for the rate instead of keeping a copy, so a new choice counts from its next
    // conversion on.
    timecode_box = new TimecodeSpinBox([this] { return offset_fps(); });
    timecode_box->setRange(-MaxInt, MaxInt);
    timecode_box->setEnabled(false);
    connect(timecode_box, &QSpinBox::valueChanged, this, &OffsetDialog::on_timecode_changed);
    add_unit_row(4, timecode_checkbox, timecode_box);
}

QCheckBox* OffsetDialog::unit_checkbox(const QString& text, int offset_type)
{
    auto* checkbox = new QCheckBox(text);
    checkbox->setObjectName(QStringLiteral("menu-item-title"));
    // form_value() reads the unit back from this property.
    checkbox->setProperty("offset_type", offset_type);
    return checkbox;
}

// Enters the pair in both lists and in the map. The lists serve the steps that touch every row;
// the map leads from a check box to the value box it unlocks.
void OffsetDialog::add_unit_row(int row, QCheckBox* checkbox, QAbstractSpinBox* box)
{
    checkboxes.append(checkbox);
    spinboxes.append(box);
    connect(checkbox, &QCheckBox::stateChanged, this,
            [this, checkbox, box](int state) { on_checkbox_changed(box, checkbox, state); });
    check_spin_box_mapper[checkbox] = box;
    grid->addWidget(checkbox, row, 0);
    grid->addWidget(box, row, 1);
}

// Finds the row whose rate lies within 0.001 of the clip's rate after rounding to three decimals:
// 30000/1001 becomes 29.97 and matches a row of 29.97. Without a usable rate or a match, the first
// row is taken.
int OffsetDialog::default_frame_rate_index(const QAbstractItemModel* model) const
{
    if (_selection.count == 0 || !_selection.first_media_info || !model) return 0;
    const double item_fps = round_to_decimals(_selection.first_media_info->preferredTimecodeFps(), 3);
    if (item_fps == 0 || !std::isfinite(item_fps)) return 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto data = model->data(model->index(row, 0), Qt::UserRole).value<FrameRateRow>();
        if (std::abs(item_fps - data.rate) < 0.001) return row;
    }
    return 0;
}

// Shows the first clip's earlier offset in the unit it was entered in. For frames and timecode the
// milliseconds become a frame count: 1500 ms at 25 fps is 37.5, which rounds to the even 38.
void OffsetDialog::set_default_options()
{
    if (_selection.count == 0 || !_selection.first_option) return;
    const OffsetOption option = *_selection.first_option;
    const double item_fps = usable_fps(sdk().safe_media_fps(_selection.first_media_info));
    const double seconds = static_cast<double>(option.msecs) / 1000.0;
    const double frames = round_half_even(seconds * item_fps);
    QCheckBox* box = nullptr;
    double value = 0;
    switch (option.type) {
    case OffsetType::Seconds: box = seconds_checkbox; value = seconds; break;
    case OffsetType::Frames: box = frames_checkbox; value = frames; break;
    case OffsetType::Timecode: box = timecode_checkbox; value = frames; break;
    default: return;
    }
    // Checking the box runs on_checkbox_changed(), which unlocks the matching value box. If
    // seconds is already checked no signal comes, and none is needed.
    box->setChecked(true);
    // Signals are live here, so the box's handler fills in the other two.
    set_box_value(check_spin_box_mapper.at(box), value);
}

void OffsetDialog::setup_style_sheet() { setStyleSheet(read_style_sheet(QStringLiteral("offset.qss"))); }

double OffsetDialog::offset_fps() const
{
    double fps = frame_rate_box ? frame_rate_box->current_data().value<FrameRateRow>().rate : 0;
    if (fps == 0 || !std::isfinite(fps)) {
        fps = _selection.count > 0 && _selection.first_media_info ? _selection.first_media_info->preferredTimecodeFps()
                                                                  : sdk().fps();
    }
    if (fps == 0 || !std::isfinite(fps)) fps = sdk().fps();
    return usable_fps(fps);
}

// Converts to the nearest whole frame, ties to even: 0.5 s at 25 fps is 12.5 and shows as 12
// frames.
void OffsetDialog::on_seconds_changed(double value)
{
    const double fps = offset_fps();
    const double seconds = round_to_decimals(value, 2);
    const int frames = clamped_frames(round_half_even(seconds * fps));
    // Without the block, on_frames_changed() would answer with 12 / 25 = 0.48 and overwrite the
    // 0.5 just entered.
    frames_box->blockSignals(true);
    timecode_box->blockSignals(true);
    frames_box->setValue(frames);
    timecode_box->setValue(frames);
    frames_box->blockSignals(false);
    timecode_box->blockSignals(false);
}

// The frame count stays exact and the seconds are rounded to hundredths: 1 frame at 24 fps shows
// as 0.04.
void OffsetDialog::on_frames_changed(int value)
{
    const double seconds = round_to_decimals(value / offset_fps(), 2);
    seconds_box->blockSignals(true);
    timecode_box->blockSignals(true);
    seconds_box->setValue(seconds);
    timecode_box->setValue(value);
    seconds_box->blockSignals(false);
    timecode_box->blockSignals(false);
}

// The timecode box holds a frame count too, so the value goes to the frames box unchanged.
void OffsetDialog::on_timecode_changed(int value)
{
    const double seconds = round_to_decimals(value / offset_fps(), 2);
    seconds_box->blockSignals(true);
    frames_box->blockSignals(true);
    seconds_box->setValue(seconds);
    frames_box->setValue(value);
    seconds_box->blockSignals(false);
    frames_box->blockSignals(false);
}

// The checked unit keeps its number and the other two follow the new rate: 50 frames stay 50 while
// the seconds go from 2.00 at 25 fps to 1.67 at 30.
void OffsetDialog::on_frame_rate_changed(int)
{
    QCheckBox* checked = checked_box();
    if (!checked) return;
    QAbstractSpinBox* box = check_spin_box_mapper.at(checked);
    const double value = box_value(box);
    // Setting an equal value emits no valueChanged, so the detour through 0 is what makes the
    // handler run again.
    set_box_value(box, 0);
    set_box_value(box, value);
}

void OffsetDialog::on_checkbox_changed(QAbstractSpinBox* spinbox, QCheckBox* sender, int state)
{
    // The calls below change other check boxes, and each change would otherwise enter this method
    // again.
    block_all_checkboxes_signals(true);
    if (state == Qt::Checked) {
        disable_all_spinboxes(true);
        check_all_checkboxes(false);
        // check_all_checkboxes() has just cleared the sender as well, so it is checked again here.
        sender->setChecked(true);
        sender->setEnabled(false);
        spinbox->setEnabled(true);
    } else {
        // With no unit checked, all value boxes are unlocked and form_value() returns nothing.
        disable_all_spinboxes(false);
        check_all_checkboxes(false);
    }
    block_all_checkboxes_signals(false);
}

void OffsetDialog::disable_all_spinboxes(bool disabled)
{
    for (auto* box : spinboxes) box->setDisabled(disabled);
}

// A check box is enabled exactly when it is unchecked, so the user leaves a unit by choosing
// another.
void OffsetDialog::check_all_checkboxes(bool checked)
{
    for (auto* box : checkboxes) {
        box->setChecked(checked);
        box->setEnabled(!checked);
    }
}

// blockSignals() does not count its calls: a single release ends every earlier block, so these
// calls must not be nested.
void OffsetDialog::block_all_checkboxes_signals(bool block)
{
    for (auto* box : checkboxes) box->blockSignals(block);
}

QCheckBox* OffsetDialog::checked_box() const
{
    for (auto* box : checkboxes) {
        if (box->checkState() == Qt::Checked) return box;
    }
    return nullptr;
}

// The number has a meaning only together with its unit: seconds for the seconds box, a frame count
// for the other two.
std::optional<std::pair<int, double>> OffsetDialog::form_value() const
{
    QCheckBox* checked = checked_box();
    if (!checked) return std::nullopt;
    return std::make_pair(checked->property("offset_type").toInt(), box_value(check_spin_box_mapper.at(checked)));
}

// Frames pass through seconds rounded to hundredths, as the seconds box shows them: 15 frames at
// 29.97 fps last about 0.5005 s, become 0.5 and give 500 ms.
qint64 OffsetDialog::offset_ms(int offset_type, double value) const
{
    const double fps = offset_fps();
    switch (offset_type) {
    case OffsetType::Seconds: return truncated_msecs(value * 1000);
    case OffsetType::Frames:
    case OffsetType::Timecode: return truncated_msecs(round_to_decimals(value / fps, 2) * 1000);
    default: return 0;
    }
}

void OffsetDialog::read_timecode()
{
    // While an export writes, the offset is refused with a notice and the dialog
    // stays, so that the same values can be sent once it has finished.
    if (sdk().refuse_while_exporting("set offset times")) return;
    // With no unit checked, nothing is sent and the dialog just closes.
    if (const auto form = form_value()) {
        const auto [type, value] = *form;
        // Clamped once, so that the bridge and offset_changed get the same number: 3,000,000 s
        // would be 3,000,000,000 ms and is cut to 2,147,483,647.
        const int msecs = clamped_offset_msecs(offset_ms(type, value));
        sdk().set_offset_times(_selection.paths, msecs, type);
        set_offset_option(OffsetOption{msecs, type});
    }
    close();
}

// Removal is an ordinary offset of 0 in seconds, reported like any other. A refusal during an
// export leaves the dialog open.
void OffsetDialog::remove_timecode()
{
    if (sdk().refuse_while_exporting("set offset times")) return;
    sdk().set_offset_times(_selection.paths, 0, OffsetType::Seconds);
    set_offset_option(OffsetOption{0, OffsetType::Seconds});
    close();
}

void OffsetDialog::set_offset_option(const OffsetOption& option) { emit offset_changed(_selection.paths, option); }

// Tells the boxes apart by pointer, because QAbstractSpinBox has no setValue().
// TimecodeSpinBox::setValue() hides a base method that is not virtual, so a call through QSpinBox
// would skip its text update.
void OffsetDialog::set_box_value(QAbstractSpinBox* box, double value)
{
    if (box == timecode_box) {
        timecode_box->setValue(clamped_frames(value));
    } else if (box == frames_box) {
        frames_box->setValue(clamped_frames(value));
    } else if (box == seconds_box) {
        seconds_box->setValue(value);
    }
}

// A double holds every 32-bit frame count exactly.
double OffsetDialog::box_value(QAbstractSpinBox* box) const
{
    if (box == timecode_box) return timecode_box->value();
    if (box == frames_box) return frames_box->value();
    if (box == seconds_box) return seconds_box->value();
    return 0;
}

}  // namespace clavory
