/*
 * Lets the user choose a sync mode and applies it at once. The button group ties each radio button
 * to a sync type number, so the checked id can go straight to VantorWrapper without a mapping.
 * Building the view reads the current type from the wrapper; confirm() writes the new one back,
 * starts a sync with it and reports it to the data collector. The bubble itself is drawn in
 * paintEvent() on a translucent background.
 */
#include "userbits/user_bits_view.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/data_collect/data_collector.h"
#include "common/vantor_wrapper.h"
#include "components/button.h"
#include "components/horizontal_line.h"

namespace clavory {

UserBitsView::UserBitsView(QWidget* parent) : I18nWidget<QWidget>(parent) { _setup_ui(); }

void UserBitsView::_setup_ui()
{
    _v_box_layout = new QVBoxLayout(this);
    _v_box_layout->setSpacing(0);
    _v_box_layout->setContentsMargins(20, 25, 20, 25);

    title = new QLabel(QStringLiteral("Sync Mode"));
    title->setStyleSheet(QStringLiteral("color: rgba(204, 204, 204, 1); font-weight: 700; font-size: 16px;"));
    _v_box_layout->addWidget(title, 0, Qt::AlignCenter);
    _v_box_layout->addSpacing(25);
    _v_box_layout->addWidget(new HorizontalLine());

    button_group = new QButtonGroup(this);
    auto* check_boxes_layout = new QVBoxLayout();
    check_boxes_layout->setContentsMargins(22, 32, 22, 30);
    check_boxes_layout->setSpacing(30);
    _v_box_layout->addLayout(check_boxes_layout);
    // Adds one radio button to the layout and to the group under its sync type. QButtonGroup is
    // exclusive by default, so checking one choice unchecks the others.
    const auto add_choice = [&](const char* text, int id) {
        auto* button = new QRadioButton(QString::fromLatin1(text));
        check_boxes_layout->addWidget(button);
        button_group->addButton(button, id);
        return button;
    };
    _tc_use_bits_check_box = add_choice("TC + Ubits", SyncType::TimeCodeAndUserBits);
    _tc_date_check_box = add_choice("TC + Date", SyncType::TimeCodeAndDateTime);
    _tc_sound_roll_check_box = add_choice("TC + Soundroll", SyncType::TimeCodeAndSoundRoll);
    _tc_check_box = add_choice("TC Only", SyncType::TimeCode);
    // button() returns null for an id that is not in the group, so a sync type without a choice
    // here leaves all four unchecked.
    if (QAbstractButton* held = button_group->button(VantorWrapper::instance().sync_type())) held->setChecked(true);

    _v_box_layout->addWidget(new HorizontalLine());
    _v_box_layout->addSpacing(25);
    confirm_button = new Button(QStringLiteral("Confirm"), QStringLiteral("textOnly"));
    confirm_button->setCursor(Qt::PointingHandCursor);
    connect(confirm_button, &Button::clicked, this, &UserBitsView::confirm);
    _v_box_layout->addWidget(confirm_button, 0, Qt::AlignHCenter);

    // The English texts above are placeholders; this call replaces them with the translations
    // before the view is shown.
    _retranslate_ui();
    setAttribute(Qt::WA_TranslucentBackground);
}

void UserBitsView::_retranslate_ui()
{
    title->setText(translate("sync_ubit_titel"));
    _tc_use_bits_check_box->setText(translate("sync_tc_ubits"));
    _tc_date_check_box->setText(translate("sync_tc_date"));
    _tc_sound_roll_check_box->setText(translate("sync_tc_sounddroll"));
    _tc_check_box->setText(translate("sync_tc_only"));
    confirm_button->setText(translate("sync_ubit_confirm"));
}

void UserBitsView::confirm()
{
    // Everything below is taken before the view closes: the popup frees itself
    // (and this view) once control is back in the event loop.
    const int id = button_group->checkedId();
    close();
    VantorWrapper& syncer = VantorWrapper::instance();
    // The type is stored first and then also passed to sync(), so the stored mode and the one used
    // for this run agree.
    syncer.set_sync_type(id);
    const double fps = syncer.fps();
    const bool is_auto_set_group = syncer.is_auto_set_group();
    const bool is_linear_time_mode = syncer.is_linear_time_mode();
    const bool is_keep_camera_audio = syncer.is_keep_camera_audio();
    app_log::info("sync mode confirmed: {}", id);
    syncer.sync(id, fps, is_auto_set_group, is_linear_time_mode, is_keep_camera_audio);
    DataCollector::instance().user_bits(id);
}

void UserBitsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(38, 38, 38, 250));
    // The transparent pen leaves only the fill visible.
    painter.setPen(QColor(Qt::transparent));
    const int w = width();
    const int h = height();
    QPainterPath path;
    // The body ends at x = w - 8, exactly where the pointer's base starts. With a width of 285 it
    // spans 1 to 277 and the pointer runs from 277 to its tip at 284.
    path.addRoundedRect(QRectF(1, 1, w - 9, h - 2), 8, 8);
    const double middle = h / 2.0;
    QPolygonF pointer;
    // The pointer is 14 high around the middle: for a height of 200 its base goes from 93 to 107
    // and its tip is at 100.
    pointer << QPointF(w - 8, middle - 7) << QPointF(w - 1, middle) << QPointF(w - 8, middle + 7);
    path.addPolygon(pointer);
    // simplified() merges body and pointer into one outline, so the half-transparent fill shows no
    // seam or overlap.
    painter.drawPath(path.simplified());
}

}  // namespace clavory
