#pragma once
// The modal dialog in which the user has the audio timecode of chosen clips
// read again, at a chosen frame rate, from a chosen audio track and channel,
// moved by an offset in frames. Confirm hands the clips' paths and the four
// values to the bridge, which has the library read each file on this thread
// and then announces the paths (read_audio_tc_succeed); the dialog then closes.
//
// The frame-rate row and the offset of the last Confirm come back at the next
// opening in the same run; Cancel, or any other way out, keeps the values
// remembered before. Track and channel always start at Auto. While an export
// is being written the dialog does not open: a notice says why.

#include <memory>

#include <QList>

#include "common/i18n_extensions.h"
#include "common/models/list_model.h"
#include "components/dialogs/mask_dialog.h"
#include "define/records.h"

class QPushButton;
class QSpinBox;

namespace clavory {

class CustomComboBox;
class Label;

class ReadAudioTCDialog : public I18nWidget<MaskDialog> {
    Q_OBJECT

public:
    using Files = QList<MediaFileInfoPtr>;

    // Runs a new dialog for `files` over `parent`'s window, unless an export is
    // being written.
    static void show_dialog(const Files& files, QWidget* parent);

    ReadAudioTCDialog(const Files& files, QWidget* parent);

    // The frame-rate rows: (rate, label) pairs, 0 being Auto; 29.97 appears
    // twice, the second row for drop-frame timecode, and sends the same rate.
    static QList<ListItem> frame_rate_rows();

    void on_confirm();
    void on_cancel();
    void _retranslate_ui() override;

    // Remembered for the run of the program, never saved.
    static int last_frame_rate_index;
    static int last_offset;

    Label* title_label = nullptr;
    Label* file_count_label = nullptr;
    Label* framerate_label = nullptr;
    Label* track_label = nullptr;
    Label* channel_label = nullptr;
    Label* range_label = nullptr;
    CustomComboBox* _frame_rate_combo_box = nullptr;
    CustomComboBox* _track_combo_box = nullptr;
    CustomComboBox* _channel_combo_box = nullptr;
    QSpinBox* _offset_spin_box = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* export_button = nullptr;

private:
    void _setup_ui();
    void _set_files(const Files& files);
    void _set_style_sheet();

    Files _files;
    int _file_count = 0;
    std::unique_ptr<ListModel> _frame_rates_model;
    std::unique_ptr<ListModel> _track_model;
    std::unique_ptr<ListModel> _channel_model;
};

}  // namespace clavory
