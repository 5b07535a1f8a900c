#pragma once
// The modal "Set Offset" dialog for the selected clips: a frame rate, and one
// offset entered in seconds, frames or timecode. The three boxes always show
// the same offset at the rate in force; only the box of the checked unit can be
// edited. "Set" gives every clip the offset through the bridge, "Remove
// Current" sets it to 0, and both report the offset with its unit through
// offset_changed; Cancel and Escape close the dialog without effect.
//
// The dialog works on a snapshot of the selection taken when it opens, so a
// clip removed meanwhile cannot leave it holding a freed row.

#include <map>
#include <optional>

#include <QList>
#include <QStringList>

#include "avlist/offset_option.h"
#include "common/i18n_extensions.h"
#include "components/dialogs/mask_dialog.h"
#include "define/records.h"

class QAbstractItemModel;
class QAbstractSpinBox;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QSpinBox;
class QVBoxLayout;

namespace clavory {

class AVItemMixin;
class CustomComboBox;
class SecondsDoubleSpinBox;
class TimecodeSpinBox;

// What the dialog needs of the selected clips.
struct OffsetSelection {
    QStringList paths;                         // in selection order
    MediaFileInfoPtr first_media_info;         // null for an empty selection
    std::optional<OffsetOption> first_option;  // the first clip's last offset
    int count = 0;

    static OffsetSelection of(const QList<AVItemMixin*>& items);
};

class OffsetDialog : public I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    OffsetDialog(OffsetSelection selection, QWidget* parent);

    const OffsetSelection& selected_items() const { return _selection; }
    int selected_count() const { return _selection.count; }

    // The rate of the chosen row; else the first clip's preferred timecode
    // rate; else the bridge's rate; never 0 (25 when all of them are 0 or not finite).
    double offset_fps() const;

    void on_seconds_changed(double value);
    void on_frames_changed(int value);
    void on_timecode_changed(int value);
    void on_frame_rate_changed(int index);
    void on_checkbox_changed(QAbstractSpinBox* spinbox, QCheckBox* sender, int state);
    void disable_all_spinboxes(bool disabled);
    void check_all_checkboxes(bool checked);
    void block_all_checkboxes_signals(bool block);
    QCheckBox* checked_box() const;
    // (unit, value of its box), none when no unit is checked.
    std::optional<std::pair<int, double>> form_value() const;
    // Milliseconds of `value` in `offset_type`, 64-bit; 0 for an unknown unit.
    qint64 offset_ms(int offset_type, double value) const;
    void read_timecode();
    void remove_timecode();
    void set_offset_option(const OffsetOption& option);

    int default_frame_rate_index(const QAbstractItemModel* model) const;

    QGridLayout* grid = nullptr;
    CustomComboBox* frame_rate_box = nullptr;
    QCheckBox* seconds_checkbox = nullptr;
    SecondsDoubleSpinBox* seconds_box = nullptr;
    QCheckBox* frames_checkbox = nullptr;
    QSpinBox* frames_box = nullptr;
    QCheckBox* timecode_checkbox = nullptr;
    TimecodeSpinBox* timecode_box = nullptr;
    QList<QAbstractSpinBox*> spinboxes;
    QList<QCheckBox*> checkboxes;
    std::map<QCheckBox*, QAbstractSpinBox*> check_spin_box_mapper;

signals:
    void offset_changed(const QStringList& paths, const OffsetOption& option);

private:
    void setup();
    QVBoxLayout* title_box();
    QHBoxLayout* footer_box();
    QFrame* divider();
    void setup_frame_rate_box();
    void setup_seconds_box();
    void setup_frames_box();
    void setup_timecode_box();
    // A unit check box, and the row of the grid that pairs it with its box.
    static QCheckBox* unit_checkbox(const QString& text, int offset_type);
    void add_unit_row(int row, QCheckBox* checkbox, QAbstractSpinBox* box);
    void set_default_options();
    void setup_style_sheet();
    // Sets a value box through its own setValue (the timecode box's included).
    void set_box_value(QAbstractSpinBox* box, double value);
    double box_value(QAbstractSpinBox* box) const;

    OffsetSelection _selection;
};

}  // namespace clavory
