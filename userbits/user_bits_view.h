#pragma once
// The content of the sync-mode popup: a dark bubble with its pointer on the
// middle of the right edge, the title "Sync Mode", four exclusive choices of
// what besides timecode decides a match (their ids are the sync types) and
// Confirm. The choice the bridge holds is checked when the view is built.
//
// Confirm closes the view (its popup closes with it), stores the chosen sync
// type in the bridge, re-syncs at once with it and the frame rate and flags
// the bridge holds, and sends the usage event. Nothing is saved to a file.

#include <QWidget>

#include "common/i18n_extensions.h"

class QButtonGroup;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace clavory {

class Button;

class UserBitsView : public I18nWidget<QWidget> {
    Q_OBJECT

public:
    explicit UserBitsView(QWidget* parent);

    void confirm();
    void _retranslate_ui() override;

    QVBoxLayout* _v_box_layout = nullptr;
    QLabel* title = nullptr;
    QButtonGroup* button_group = nullptr;
    QRadioButton* _tc_use_bits_check_box = nullptr;
    QRadioButton* _tc_date_check_box = nullptr;
    QRadioButton* _tc_sound_roll_check_box = nullptr;
    QRadioButton* _tc_check_box = nullptr;
    Button* confirm_button = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _setup_ui();
};

}  // namespace clavory
