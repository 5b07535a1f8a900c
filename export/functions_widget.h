#pragma once
// The function bar: a 100 px column of icon buttons beside the player. An
// export group under the heading "Export" (XML-family export, AAF export) and a
// sync group (sync information toggle, audio timecode reading, Smart Sync, the
// sync-mode popup, whose button names the current sync mode, and the settings).
// It also answers seven commands of the menu bar's event bus: both exports,
// both settings pages, feedback, and hiding and showing the bar.
//
// Gates: with nothing imported the exports, Sync Info, Read Audio TC and Smart
// Sync show the import notice and do nothing else; with media imported but not
// synced the exports show the sync notice. The bridge is asked afresh each time.

#include <QPointer>
#include <QFrame>

#include "common/i18n_extensions.h"

namespace clavory {

class CheckableIconButton;
class HoveredIconButton;
class Label;
class UserBitsWidget;
class VantorWrapper;

class FunctionsWidget : public I18nWidget<QFrame> {
    Q_OBJECT

public:
    // The pages the settings handlers open.
    enum class SettingsPage { Sync, System, Feedback };

    explicit FunctionsWidget(QWidget* parent);

    // The handlers; the buttons and the menu bar's events reach them.
    void export_xml();
    void export_aaf();
    void show_sync_info();
    void read_audio_tc();
    void smart_sync();
    void set_user_bits();
    void open_settings();
    void open_system_settings();
    void open_feed_back();

    void _retranslate_ui() override;

    Label* export_label = nullptr;
    HoveredIconButton* export_xml_button = nullptr;
    HoveredIconButton* export_aaf_button = nullptr;
    CheckableIconButton* show_sync_info_button = nullptr;
    HoveredIconButton* read_audio_tc_button = nullptr;
    HoveredIconButton* smart_sync_button = nullptr;
    HoveredIconButton* set_user_bits_button = nullptr;
    HoveredIconButton* open_settings_button = nullptr;
    // The newest sync-mode popup while it exists (a closed popup frees itself).
    QPointer<UserBitsWidget> user_bits_widget;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the gated and settings handlers open once they pass: the export
    // dialogs and the settings dialog on the given page, run modally.
    virtual void run_export_xml_dialog();
    virtual void run_export_aaf_dialog();
    virtual void show_settings_dialog(SettingsPage page);

private:
    void setup_ui();
    // The import gate: false, after the import notice, while nothing is imported.
    bool _ensure_imported();
    void _update_set_user_bits_button_text();
    void _show_notice(const char* key);

    VantorWrapper* _syncer = nullptr;
};

}  // namespace clavory
