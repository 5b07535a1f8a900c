/*
 * Builds a narrow column of buttons for export, sync and settings, and offers several of the same
 * actions to the menu bar. Buttons and menu entries call the same methods, so the checks live in
 * those methods and not in the buttons. The export, sync info, audio timecode and smart sync
 * actions first ask _ensure_imported whether there is anything to work on; the exports also
 * require the Synced state. The user bits button shows the current sync type as its text, which is
 * refreshed after its popup hides.
 */
#include "export/functions_widget.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app_menu_bar.h"
#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "common/vantor_wrapper.h"
#include "components/checkable_icon_button.h"
#include "components/group_frame.h"
#include "components/hovered_icon_button.h"
#include "components/label.h"
#include "components/notices/toast_manager.h"
#include "export/export_aaf_dialog.h"
#include "export/export_progress_dialog.h"
#include "export/export_xml_dialog.h"
#include "settings/setting_dialog_manager.h"
#include "userbits/user_bits_widget.h"

namespace clavory {

// setup_ui runs before _syncer is assigned, so code reached from it must not use that pointer;
// _update_set_user_bits_button_text asks the singleton instead.
FunctionsWidget::FunctionsWidget(QWidget* parent) : I18nWidget<QFrame>(parent)
{
    setup_ui();
    _syncer = &VantorWrapper::instance();
}

// Order matters: the buttons are created first, then _retranslate_ui sets their texts, and the
// menu entries are registered last. Frames and buttons are created without a parent and get one
// when they are added to a layout that is installed on a widget.
void FunctionsWidget::setup_ui()
{
    setFixedWidth(100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QSize icon_size(30, 30);
    // The text given here only lasts until _retranslate_ui replaces it at the end of the set-up.
    const auto button = [&](const char* text, const char* icon) {
        return new HoveredIconButton(QString::fromLatin1(text), QIcon(QString::fromLatin1(icon)), icon_size,
                                     Qt::ToolButtonTextUnderIcon);
    };

    auto* export_frame = new GroupFrame();
    layout->addWidget(export_frame);
    auto* export_layout = new QVBoxLayout(export_frame);
    export_layout->setContentsMargins(0, 12, 0, 12);
    export_layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    export_layout->setSpacing(16);
    export_label = new Label(QString(), QStringLiteral("export"));
    export_layout->addWidget(export_label, 0, Qt::AlignCenter);
    export_xml_button = button("XML", ":/images/homepage_export_xml.png");
    connect(export_xml_button, &HoveredIconButton::clicked, this, &FunctionsWidget::export_xml);
    export_layout->addWidget(export_xml_button, 0, Qt::AlignHCenter);
    export_aaf_button = button("AAF", ":/images/homepage_export_aaf.png");
    connect(export_aaf_button, &HoveredIconButton::clicked, this, &FunctionsWidget::export_aaf);
    export_layout->addWidget(export_aaf_button);

    layout->addSpacing(10);

    auto* sync_frame = new GroupFrame();
    layout->addWidget(sync_frame);
    auto* sync_layout = new QVBoxLayout(sync_frame);
    sync_layout->setContentsMargins(0, 16, 0, 16);
    sync_layout->setAlignment(Qt::AlignHCenter);
    sync_layout->setSpacing(16);
    show_sync_info_button = new CheckableIconButton(
        QStringLiteral("Sync Info"), QIcon(QStringLiteral(":/images/homepage_sync_info_p.png")),
        QIcon(QStringLiteral(":/images/homepage_sync_info.png")), icon_size, Qt::ToolButtonTextUnderIcon);
    // Checked before the connection, so that building the bar sends nothing.
    show_sync_info_button->setCheckable(true);
    show_sync_info_button->setChecked(true);
    connect(show_sync_info_button, &CheckableIconButton::toggled, this, &FunctionsWidget::show_sync_info);
    sync_layout->addWidget(show_sync_info_button, 0, Qt::AlignHCenter);
    read_audio_tc_button = button("Read AudioTC", ":/images/homepage_readaudiotc.png");
    connect(read_audio_tc_button, &HoveredIconButton::clicked, this, &FunctionsWidget::read_audio_tc);
    sync_layout->addWidget(read_audio_tc_button, 0, Qt::AlignHCenter);
    smart_sync_button = button("Smart Sync", ":/images/homepage_smart_sync.png");
    connect(smart_sync_button, &HoveredIconButton::clicked, this, &FunctionsWidget::smart_sync);
    sync_layout->addWidget(smart_sync_button, 0, Qt::AlignHCenter);
    set_user_bits_button = button("User Bits", ":/images/homepage_userbit.png");
    connect(set_user_bits_button, &HoveredIconButton::clicked, this, &FunctionsWidget::set_user_bits);
    sync_layout->addWidget(set_user_bits_button, 0, Qt::AlignHCenter);
    open_settings_button = button("Settings", ":/images/homepage_setting.png");
    connect(open_settings_button, &HoveredIconButton::clicked, this, &FunctionsWidget::open_settings);
    sync_layout->addWidget(open_settings_button, 0, Qt::AlignHCenter);

    // Must come after the last button is created, because it dereferences the label and all the
    // buttons.
    _retranslate_ui();

    // The export entries reach the same methods as the buttons, so choosing one before an import
    // shows the notice instead of a dialog.
    AppMenuBar& menu_bar = AppMenuBar::instance();
    menu_bar.add_event(AppMenuBar::EventType::ExportXML, this, &FunctionsWidget::export_xml);
    menu_bar.add_event(AppMenuBar::EventType::ExportAAF, this, &FunctionsWidget::export_aaf);
    menu_bar.add_event(AppMenuBar::EventType::SystemSettings, this, &FunctionsWidget::open_system_settings);
    // The cast gives the receiver the class that show and hide are members of.
    menu_bar.add_event(AppMenuBar::EventType::ShowToolBar, static_cast<QWidget*>(this), &QWidget::show);
    menu_bar.add_event(AppMenuBar::EventType::HideToolBar, static_cast<QWidget*>(this), &QWidget::hide);
    menu_bar.add_event(AppMenuBar::EventType::SyncSettings, this, &FunctionsWidget::open_settings);
    menu_bar.add_event(AppMenuBar::EventType::Feedback, this, &FunctionsWidget::open_feed_back);
}

void FunctionsWidget::_retranslate_ui()
{
    export_label->setText(translate("home_export"));
    export_xml_button->setText(QStringLiteral("XML"));
    export_aaf_button->setText(QStringLiteral("AAF"));
    show_sync_info_button->setText(translate("home_sync_info"));
    read_audio_tc_button->setText(translate("home_read_audio_tc"));
    smart_sync_button->setText(translate("home_smart_sync"));
    open_settings_button->setText(translate("home_settings"));
    // This text depends on the sync type and not on the language alone, so it has its own method,
    // shared with the popup handling.
    _update_set_user_bits_button_text();
}

void FunctionsWidget::_show_notice(const char* key) { ToastManager::instance().show(translate(key), window()); }

// Treats the Default state as nothing imported: shows the notice and answers false, upon which the
// caller returns at once. Any other state passes, synced or not.
bool FunctionsWidget::_ensure_imported()
{
    if (_syncer->state() != SyncState::Default) return true;
    _show_notice("home_nofile_tip");
    return false;
}

// Two gates with different notices: in the Default state the user is told that there is no file,
// in any other state but Synced that nothing is synced yet. Only Synced opens the dialog.
void FunctionsWidget::export_xml()
{
    app_log::debug("export xml");
    if (!_ensure_imported()) return;
    if (VantorWrapper::instance().state() != SyncState::Synced) {
        _show_notice("home_nosync_tip");
        return;
    }
    run_export_xml_dialog();
}

void FunctionsWidget::export_aaf()
{
    app_log::debug("export aaf");
    if (!_ensure_imported()) {
        app_log::debug("export aaf not imported");
        return;
    }
    // Checked after the import test, so that an empty project gets the notice about files and not
    // the one about syncing.
    if (VantorWrapper::instance().state() != SyncState::Synced) {
        _show_notice("home_nosync_tip");
        return;
    }
    run_export_aaf_dialog();
}

// Each export dialog deletes itself when it closes.
void FunctionsWidget::run_export_xml_dialog() { (new ExportXmlDialog(window()))->exec(); }

// exec() returns only after the dialog has closed, so the pointer must not be kept or used
// afterwards. The top-level window is the parent, not this narrow column.
void FunctionsWidget::run_export_aaf_dialog() { (new ExportAAFDialog(window()))->exec(); }

// Reads the new state from the button instead of taking it from the signal: checked shows the
// signal, unchecked hides it.
void FunctionsWidget::show_sync_info()
{
    if (!_ensure_imported()) return;
    VantorWrapper::instance().set_signal_visible(show_sync_info_button->isChecked());
}

void FunctionsWidget::read_audio_tc()
{
    if (!_ensure_imported()) return;
    VantorWrapper::instance().notify_read_audio_tc();
}

// Syncs again with the type, frame rate and camera audio choice the wrapper already holds. The
// group and linear timeline options are read from the settings on each call, so a change there
// counts from the next sync.
void FunctionsWidget::smart_sync()
{
    if (!_ensure_imported()) return;
    VantorWrapper& syncer = VantorWrapper::instance();
    const SyncSettings& settings = ConfigurationManager::instance().sync_settings;
    const bool auto_set_groups = settings.auto_set_groups_enabled();
    const bool linear_timeline = settings.linear_timeline_mode_enabled();
    syncer.sync(syncer.sync_type(), syncer.fps(), auto_set_groups, linear_timeline, syncer.is_keep_camera_audio());
}

void FunctionsWidget::set_user_bits()
{
    auto* popup = new UserBitsWidget(set_user_bits_button, this);
    user_bits_widget = popup;
    // Installed before show(), so the filter is in place for the first time the popup hides. The
    // popup is a child of this widget, and user_bits_widget refers to the latest one.
    popup->installEventFilter(this);
    popup->show();
}

// Watches for the popup being hidden, after which the sync type may differ from the button's text.
// The event is only observed: it goes on to the base class whether it matched or not.
bool FunctionsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && user_bits_widget && watched == user_bits_widget.data()) {
        app_log::debug("self.user_bits_widget hide");
        // The text is updated from the event loop 10 ms later, not in the middle of the hide
        // event. With this widget as context the call is dropped if the widget is destroyed first.
        QTimer::singleShot(10, this, &FunctionsWidget::_update_set_user_bits_button_text);
    }
    return I18nWidget<QFrame>::eventFilter(watched, event);
}

// Maps the sync type to the button's text, for example TimeCodeAndUserBits to "sync_tc_ubits". A
// type outside the four cases leaves the previous text in place.
void FunctionsWidget::_update_set_user_bits_button_text()
{
    const VantorWrapper& syncer = VantorWrapper::instance();
    app_log::debug("sync_type: {}", syncer.sync_type());
    if (syncer.sync_type() == SyncType::TimeCodeAndUserBits)
        set_user_bits_button->setText(translate("sync_tc_ubits"));
    else if (syncer.sync_type() == SyncType::TimeCodeAndDateTime)
        set_user_bits_button->setText(translate("sync_tc_date"));
    else if (syncer.sync_type() == SyncType::TimeCodeAndSoundRoll)
        set_user_bits_button->setText(translate("sync_tc_sounddroll"));
    else if (syncer.sync_type() == SyncType::TimeCode)
        set_user_bits_button->setText(translate("sync_tc_only"));
}

void FunctionsWidget::open_settings() { show_settings_dialog(SettingsPage::Sync); }
void FunctionsWidget::open_system_settings() { show_settings_dialog(SettingsPage::System); }
void FunctionsWidget::open_feed_back() { show_settings_dialog(SettingsPage::Feedback); }

// Sync and System are matched by name and every other page opens the feedback view, so a new page
// needs its own branch here.
void FunctionsWidget::show_settings_dialog(SettingsPage page)
{
    SettingDialogManager& manager = SettingDialogManager::instance();
    if (page == SettingsPage::Sync)
        manager.show_dialog(window());
    else if (page == SettingsPage::System)
        manager.show_system(window());
    else
        manager.show_feedback(window());
}

}  // namespace clavory
