/*
 * Arranges the settings groups in a scrolling two-column grid, with a foldable codec panel below
 * them and two buttons outside the scroll area. The groups own their widgets; this page only
 * forwards reset() and save() to them. On done() the data goes from the widgets into the shared
 * settings model, from there to the settings file and to the sync library, and then the dialog
 * closes. The order matters, because both the file and the library are fed from the model.
 */
#include "settings/sync_settings_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "common/vantor_wrapper.h"
#include "components/toggle_button.h"
#include "settings/codec_support_settings.h"
#include "settings/export_settings.h"
#include "settings/import_settings.h"
#include "settings/other_options.h"
#include "settings/synchronisation_behavior_settings.h"
#include "settings/unsaved_settings_notice.h"

namespace clavory {

// `parent` is only remembered, for done() to close it and find its window. The base class gets no
// Qt parent; the stack that takes the page in provides one.
SyncSettingsPage::SyncSettingsPage(QWidget* parent) : I18nWidget<QWidget>(nullptr), _parent(parent)
{
    // The groups must exist before _setup_ui(), which places them in the grid.
    _import_settings = new ImportSettings();
    _sync_behavior_settings = new SynchronisationBehaviorSettings();
    _export_settings = new ExportSettings();
    _other_settings = new OtherOptions();
    _codec_settings = new CodecSupportSettings();
    // The panel scrolls rather than squeeze a group below its natural height.
    for (QWidget* group : {static_cast<QWidget*>(_import_settings), static_cast<QWidget*>(_sync_behavior_settings),
                           static_cast<QWidget*>(_export_settings), static_cast<QWidget*>(_other_settings),
                           static_cast<QWidget*>(_codec_settings)})
        group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    _set_style_sheet();
    _setup_ui();
}

// The animation group is created without a parent, so nothing else deletes it along with the page.
SyncSettingsPage::~SyncSettingsPage() { delete animation; }

void SyncSettingsPage::_setup_ui()
{
    auto* root_layout = new QVBoxLayout(this);
    root_layout->setContentsMargins(40, 20, 40, 40);
    root_layout->setSpacing(0);

    scroll_area = new QScrollArea();
    scroll_area->setContentsMargins(0, 0, 0, 0);
    // Lets the frame follow the width of the view and grow with its content; otherwise it would
    // keep its own size.
    scroll_area->setWidgetResizable(true);
    // The bars are hidden, not disabled: the mouse wheel still scrolls, and _set_codec_visible()
    // drives the value of the vertical one.
    scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* settings_frame = new QFrame();
    settings_frame->setObjectName(QStringLiteral("settingsFrame"));
    auto* grid = new QGridLayout();
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    settings_frame->setLayout(grid);
    scroll_area->setWidget(settings_frame);
    root_layout->addWidget(scroll_area);
    grid->setContentsMargins(0, 0, 0, 10);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(20);

    auto* left_layout = new QVBoxLayout();
    left_layout->setSpacing(20);
    left_layout->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(left_layout, 0, 0);
    left_layout->addWidget(_import_settings);
    // In each column one group has the stretch, this one on the left and the export group on the
    // right. It absorbs the difference in height, so both columns end level.
    left_layout->addWidget(_sync_behavior_settings, 1);

    auto* right_layout = new QVBoxLayout();
    right_layout->setSpacing(20);
    right_layout->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(right_layout, 0, 1);
    right_layout->addWidget(_export_settings, 1);
    right_layout->addWidget(_other_settings);

    auto* codec_layout = new QHBoxLayout();
    codec_layout->setSpacing(10);
    codec_layout->setContentsMargins(0, 10, 0, 0);
    grid->addLayout(codec_layout, 1, 0, 1, 2, Qt::AlignCenter);
    coedec_support_label = new QLabel();
    coedec_support_label->setObjectName(QStringLiteral("codec"));
    codec_layout->addWidget(coedec_support_label);
    codec_toggle_button = new ToggleButton();
    // Connected to the click, so setting the button's state from code would neither show the panel
    // nor scroll.
    connect(codec_toggle_button, &ToggleButton::clicked, this, &SyncSettingsPage::_set_codec_visible);
    codec_layout->addWidget(codec_toggle_button);

    // The panel starts folded. A hidden widget takes no room in the grid, so the row below the
    // toggle stays empty until it is opened.
    _codec_settings->hide();
    grid->addWidget(_codec_settings, 2, 0, 1, 2);
    // Spare height goes to this last row, which keeps the groups above from being stretched,
    // whether the panel is open or not.
    grid->setRowStretch(2, 1);

    root_layout->addSpacing(40);
    auto* buttons_layout = new QHBoxLayout();
    buttons_layout->setSpacing(80);
    root_layout->addLayout(buttons_layout);
    buttons_layout->setAlignment(Qt::AlignCenter);
    cancel_button = new QPushButton();
    // Despite the name of the button, a press puts the groups back to their defaults and leaves
    // the dialog open.
    connect(cancel_button, &QPushButton::clicked, this, &SyncSettingsPage::reset);
    cancel_button->setProperty("style", QStringLiteral("secondary"));
    buttons_layout->addWidget(cancel_button);
    done_button = new QPushButton();
    connect(done_button, &QPushButton::clicked, this, &SyncSettingsPage::done);
    done_button->setProperty("style", QStringLiteral("primary"));
    buttons_layout->addWidget(done_button);

    _retranslate_ui();
}

void SyncSettingsPage::_set_style_sheet()
{
    setStyleSheet(QStringLiteral(
        "#settingsFrame { background: transparent; }\n"
        "#codec { color: #999893; font-weight: 700; font-size: 16px; }\n"
        "clavory--ToggleButton { width: 20px; height: 20px; border: none; border-radius: 4px; "
        "background-image: url(:/images/setting_codec_support_expand.svg); background-repeat: no-repeat; "
        "background-position: center; background-origin: content; outline: none; }\n"
        "clavory--ToggleButton:hover { background: rgba(255, 255, 255, 0.05); "
        "background-image: url(:/images/setting_codec_support_expand.svg); }\n"
        "clavory--ToggleButton:checked { background-image: url(:/images/setting_codec_support_fold.svg); }\n"
        "QLineEdit { border: 1px solid rgba(102, 102, 102, 1); min-width: 20px; }\n"
        "clavory--Label[style=\"subTitle\"] { font-size: 16px; font-weight: 700; color: rgba(140, 140, 140, 1); }\n"
        "clavory--CustomComboBox { background: rgba(77, 77, 77, 1); }"));
}

void SyncSettingsPage::_retranslate_ui()
{
    coedec_support_label->setText(translate("setting_codec_support_title"));
    cancel_button->setText(translate("setting_btn_reset"));
    done_button->setText(translate("setting_btn_done"));
}

void SyncSettingsPage::_set_codec_visible()
{
    // A new click replaces the scroll still running.
    delete animation;
    animation = new QParallelAnimationGroup();
    // The button has already switched when `clicked` arrives, so this is the new state.
    const bool open = codec_toggle_button->isChecked();
    _codec_settings->setVisible(open);
    QScrollBar* bar = scroll_area->verticalScrollBar();
    auto* scroll = new QPropertyAnimation(bar, "value");
    scroll->setDuration(300);
    scroll->setStartValue(bar->value());
    // A scroll bar clamps its value to its range, so 1000 means the bottom for any range up to
    // that. With a maximum of 400 and a start at 0, the linear run arrives after 120 of its 300
    // ms. The maximum is not read here because the layout may not yet have counted in the panel
    // just shown.
    scroll->setEndValue(open ? 1000 : 0);
    animation->addAnimation(scroll);
    // A finished group is kept by default, so it stays until the next click or the destructor
    // deletes it.
    animation->start();
}

// Calls no save(), so the defaults reach the settings file and the library only if done() follows.
void SyncSettingsPage::reset()
{
    _import_settings->reset();
    _export_settings->reset();
    _sync_behavior_settings->reset();
    _other_settings->reset();
    _codec_settings->reset();
}

void SyncSettingsPage::done()
{
    // All groups save before anything is written or pushed, since both steps below read the model
    // that these calls fill.
    _import_settings->save();
    _sync_behavior_settings->save();
    _export_settings->save();
    _other_settings->save();
    _codec_settings->save();
    ConfigurationManager& manager = ConfigurationManager::instance();
    // A failed write is logged by the manager and keeps the old file; the
    // library still gets the new settings, which the model keeps for the run,
    // and the user learns that they will not outlast it.
    const SettingsSaveResult saved = manager.save();
    VantorWrapper& syncer = VantorWrapper::instance();
    // The sync type and the camera audio choice are taken from the wrapper itself, so the new
    // settings go out with the values it currently holds.
    syncer.set_settings(manager.sync_settings.to_sdk_settings(syncer.sync_type(), syncer.is_keep_camera_audio()));
    app_log::info("sync settings pushed to the library");
    // The notice goes over the window once the settings dialog has gone from it.
    QWidget* top = _parent ? _parent->window() : window();
    // The dialog deletes itself and its pages when it ends, so from here on only the locals `top`
    // and `saved` are used.
    if (_parent) _parent->close();
    show_unsaved_settings_notice(top, saved);
}

}  // namespace clavory
